/*
 * Builds and converts rotations under the engine's axis and Euler conventions. Degenerate input,
 * such as parallel or opposite directions, is handled on its own branch, because the general
 * formulas would divide by a length near zero there.
 */
#include "platform/core/math.h"

#include <cmath>

namespace engine {
namespace {

float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which this brings back to 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

}  // namespace

Quat EulerToQuat(Vec3 d) {
  Vec3 r = glm::radians(d);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  // The rightmost factor acts first, giving the order z, x, y.
  return qy * qx * qz;
}

Vec3 QuatToEuler(Quat q) {
  // For R = Ry * Rx * Rz: m[row][col] with m12 = -sin x, m02/m22 give y, m10/m11 give z.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // GLM indexes by column first, so this swaps the indices to match the row and column notation.
  auto at = [&](int row, int col) { return m[col][row]; };
  float sx = -at(1, 2);
  float x, y, z;
  if (std::fabs(sx) < 0.9999995f) {
    x = std::asin(sx);
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-at(2, 0), at(0, 0));
    // With x at about 90 degrees up or down, y and z turn about the same axis, so y takes the
    // whole turn.
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  if (glm::dot(forward, forward) < 1e-12f) return Quat(1, 0, 0, 0);
  Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) {
    // Up is parallel to forward: any perpendicular right axis will do.
    r = glm::cross(std::fabs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = glm::normalize(from), b = glm::normalize(to);
  float d = glm::dot(a, b);
  if (d > 0.999999f) return Quat(1, 0, 0, 0);
  if (d < -0.999999f) {
    // Opposite directions allow any perpendicular axis; X is tried first, then Y in case `a` lies
    // along X.
    Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  Vec3 c = glm::cross(a, b);
  // 1 + cos and sin are in the ratio of the half angle's cosine and sine, so normalising suffices:
  // at 90 degrees both are 1 and become 0.707.
  return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

Quat Nlerp(Quat a, Quat b, float t) {
  t = glm::clamp(t, 0.0f, 1.0f);
  // A quaternion and its negation are the same rotation; flipping one picks the shorter way round.
  if (glm::dot(a, b) < 0) b = -b;
  Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
         a.z + (b.z - a.z) * t);
  return glm::normalize(r);
}

}  // namespace engine
