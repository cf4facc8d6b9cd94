// The window's letterbox: where in the drawable the portrait game is drawn. A window
// wider than the game's 9:16 shape gets black bars at the sides, one taller than a
// tall phone's 9:21 bars above and below; in between the game fills the window, as it
// fills a phone's screen. Input is mapped through the same rectangle.
#pragma once

namespace engine {

// A rectangle of the drawable in pixels from its bottom-left corner.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool Contains(float px, float py) const {
    return px >= static_cast<float>(x) && py >= static_cast<float>(y) &&
           px < static_cast<float>(x + width) && py < static_cast<float>(y + height);
  }
  bool operator==(const PixelRect&) const = default;
};

// The widest and the tallest shapes (width over height) the game is shown in.
constexpr float kWidestGameAspect = 9.0f / 16.0f;
constexpr float kTallestGameAspect = 9.0f / 21.0f;

// The game's rectangle in a drawable of that size: centred, as large as fits, at least
// 1 x 1 pixels.
PixelRect FitPortrait(int drawableWidth, int drawableHeight);

}  // namespace engine
