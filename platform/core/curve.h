// Keyframe curves: editor-authored float curves, cubic Hermite between keys and flat outside them.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys);  // sorts them by time

  // Edits through Keys() must keep the keys sorted by time; AddKey does that itself.
  std::vector<Keyframe>& Keys() { return keys_; }
  const std::vector<Keyframe>& Keys() const { return keys_; }
  size_t KeyCount() const { return keys_.size(); }
  // A key at an existing time goes after the keys already there.
  void AddKey(Keyframe key);

  // 0 without keys; the first/last value before/after the keys.
  float Evaluate(float t) const;

  // A straight line from (t0, v0) to (t1, v1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  // Flat at both ends, smooth in between.
  static Curve EaseInOut(float t0, float v0, float t1, float v1);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
