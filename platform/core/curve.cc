/*
 * Evaluates a curve through keyframes by cubic Hermite interpolation. The constructor and AddKey
 * keep keys ordered by time, which the binary search in Evaluate relies on; outside the key range
 * the end values hold.
 */
#include "platform/core/curve.h"

#include <algorithm>

namespace engine {
namespace {

bool EarlierThan(float t, const Keyframe& k) {
  return t < k.time;
}

}  // namespace

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // A stable sort keeps keys of equal time in their given order.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void Curve::AddKey(Keyframe key) {
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key.time, EarlierThan), key);
}

float Curve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  if (!(t > first.time)) return first.value;  // also catches NaN
  if (t >= last.time) return last.value;

  // Clamped so keys edited out of order through Keys() cannot index outside the vector.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t, EarlierThan);
  next = std::clamp(next, keys_.begin() + 1, keys_.end() - 1);
  const Keyframe& k0 = *(next - 1);
  const Keyframe& k1 = *next;
  const float dt = k1.time - k0.time;
  // Keys at the same time form a step, and dividing by dt is avoided.
  if (!(dt > 0)) return k1.value;

  const float s = (t - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so dt scales them to the 0..1 range of s.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  // From (0, 0) to (2, 10) the slope is 5, and t = 1 gives 1.25 + 5 - 1.25 = 5.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
  // Zero tangents flatten both ends: from 0 to 10 over one second, t = 0.25 gives about 1.56, not
  // 2.5.
  return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

}  // namespace engine
