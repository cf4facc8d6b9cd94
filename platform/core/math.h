// Math types of the engine: GLM vectors and quaternions, colours, and the
// conventions every module shares (left-handed, Y up, +Z forward; Euler angles
// in degrees applied Z, then X, then Y).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA of floats 0 to 1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// A rectangle by its lower-left corner and size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 Size() const { return {width, height}; }
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
};

// A half-line: origin plus a unit direction.
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Ray() = default;
  Ray(Vec3 o, Vec3 d) : origin(o), direction(glm::length(d) > 0 ? glm::normalize(d) : d) {}
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Rotation from Euler angles in degrees: z first, then x, then y.
Quat EulerToQuat(Vec3 degrees);
// Euler angles in degrees of a rotation, each in [0, 360); x is equivalent to [-90, 90].
Vec3 QuatToEuler(Quat q);
// The rotation whose +Z points along `forward` and whose +Y leans toward `up`.
Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
// The rotation that carries direction `from` onto direction `to`.
Quat FromToRotation(Vec3 from, Vec3 to);
// Normalised linear interpolation on the shorter arc, t clamped to [0, 1].
Quat Nlerp(Quat a, Quat b, float t);

// Equality tolerances of the engine.
inline bool NearlyEqual(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  return glm::dot(d, d) < 9.9999994e-11f;
}
inline bool NearlyEqual(Quat a, Quat b) {
  return glm::dot(a, b) > 0.999999f;
}

}  // namespace engine
