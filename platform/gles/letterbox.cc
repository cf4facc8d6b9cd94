/*
 * Centres the largest rectangle of an allowed shape in the drawable, trimming at most one
 * dimension.
 */
#include "platform/gles/letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

PixelRect FitPortrait(int drawableWidth, int drawableHeight) {
  const int w = std::max(1, drawableWidth), h = std::max(1, drawableHeight);
  PixelRect r{0, 0, w, h};
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  if (aspect > kWidestGameAspect) {
    // A 1920 x 1080 drawable gives a width of 608 and, below, x = 656.
    r.width = std::clamp(static_cast<int>(std::lround(h * kWidestGameAspect)), 1, w);
  } else if (aspect < kTallestGameAspect) {
    r.height = std::clamp(static_cast<int>(std::lround(w / kTallestGameAspect)), 1, h);
  }
  r.x = (w - r.width) / 2;
  r.y = (h - r.height) / 2;
  return r;
}

}  // namespace engine
