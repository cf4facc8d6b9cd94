// PixelsApart: how many pixels of two RGBA frames of one size differ by more than
// `tolerance` levels in some channel (-1 for frames of different sizes), for checking
// that two ways of drawing give the same picture.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace engine {

inline long PixelsApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                        int tolerance = 1) {
  if (a.size() != b.size()) return -1;
  long n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4)
    for (size_t c = 0; c < 4; ++c)
      if (std::abs(a[i + c] - b[i + c]) > tolerance) {
        ++n;
        break;
      }
  return n;
}

}  // namespace engine
