// The engine's random generator: one shared instance for game code, seeded from the clock, and
// a fixed, platform-independent sequence for a given seed so seeded runs repeat.
#pragma once

#include <cstdint>
#include <random>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

// Not thread-safe: the shared instance belongs to the game thread; other threads make their own.
class Random {
 public:
  Random();  // seeded from the clock
  explicit Random(uint64_t seed) { Seed(seed); }

  static Random& Shared();

  void Seed(uint64_t seed) { engine_.seed(seed); }

  // Both ends included; the bounds may come in either order.
  int Range(int a, int b);
  float Range(float a, float b);
  // In [0, 1], both ends included.
  float Value();

  glm::vec3 InsideUnitSphere();  // uniform in the ball, length <= 1
  glm::vec2 InsideUnitCircle();  // uniform in the disc, length <= 1

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
