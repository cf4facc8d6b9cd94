// The aiming frame as the page and the native build both time it, from this one source:
// the real game headless on the busiest stage (the fifth from the end of the build list:
// five targets, three riding the Ferris wheel, two walking), the scope up, the finger
// dragging to and fro; nothing drawn.
#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/runtime.h"

namespace longshot {

class AimingFrames {
 public:
  // Boots the game on that stage and holds the scope up.
  AimingFrames();
  ~AimingFrames();

  void Step();
  // The view's, vertical, in degrees.
  float FieldOfView();
  // The median of `rounds` rounds of `frames` frames, per frame.
  double MedianMicroseconds(int rounds, int frames);
  // "bench: the aiming frame takes X us (median of …; stage N, field of view F degrees)"
  std::string Report(int rounds = 9, int frames = 500);

 private:
  std::unique_ptr<engine::Runtime> runtime_;
  engine::Vec2 centre_{270, 480};
  engine::Vec2 at_{270, 480};
  float dx_ = 1;
};

}  // namespace longshot
