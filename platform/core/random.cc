#include "platform/core/random.h"

#include <algorithm>
#include <chrono>

namespace engine {

Random::Random() {
  Seed(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

Random& Random::Shared() {
  static Random shared;
  return shared;
}

int Random::Range(int a, int b) {
  const int64_t lo = std::min(a, b);
  const uint64_t span = static_cast<uint64_t>(std::max<int64_t>(a, b) - lo) + 1;
  // Reject the few lowest draws that would make the modulo favour small offsets.
  const uint64_t threshold = (0 - span) % span;
  uint64_t r;
  do r = engine_();
  while (r < threshold);
  return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

float Random::Value() {
  // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes 1 reachable.
  constexpr float kMax = static_cast<float>((1u << 24) - 1);
  return static_cast<float>(engine_() >> 40) / kMax;
}

float Random::Range(float a, float b) {
  const float lo = std::min(a, b), hi = std::max(a, b);
  const float v = Value();
  // This blend gives exactly lo at 0 and hi at 1 and cannot overflow on wide bounds.
  return std::clamp(lo * (1 - v) + hi * v, lo, hi);
}

glm::vec3 Random::InsideUnitSphere() {
  // Rejection from the cube keeps the ball uniform; about half the draws are kept.
  for (;;) {
    glm::vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1) return p;
  }
}

glm::vec2 Random::InsideUnitCircle() {
  for (;;) {
    glm::vec2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (p.x * p.x + p.y * p.y <= 1) return p;
  }
}

}  // namespace engine
