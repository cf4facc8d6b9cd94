// TimeExtensions: the shared wait objects of the kit's stepped tasks, one per
// distinct duration, so that waiting tasks do not make a new wait object on every
// wait. A wait object only describes a wait: every task that yields the same one
// waits the full duration from the moment it starts waiting.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "platform/core/routine.h"

namespace kit {

// The key rule of the caches: keys are equal exactly when they compare equal as
// floats (+0 and -0 are one key); the hash is 0 for zero and otherwise the key's
// bit pattern read as a signed 32-bit integer. One type serves as both the hash
// and the equality of the maps.
struct FloatComparer {
  bool operator()(float a, float b) const { return a == b; }
  size_t operator()(float key) const;
};

class TimeExtensions {
 public:
  template <class Wait>
  using Interval = std::unordered_map<float, Wait, FloatComparer, FloatComparer>;

  // The cached wait for `seconds` of game time (it stands still while the time
  // scale is 0), made on the first request for that duration.
  static const engine::WaitSeconds& WaitScaledSeconds(float seconds);
  // The same for real seconds.
  static const engine::WaitRealSeconds& WaitRealSeconds(float seconds);
  static const engine::EndOfFrame& WaitEndOfFrame();
  static const engine::NextPhysicsStep& WaitPhysicsStep();

  // The caches, for inspection. Finite durations stay cached for the life of the
  // program; a NaN or infinite one is handed a fixed object outside the map, as a
  // NaN key never equals itself and would add an entry per request.
  static const Interval<engine::WaitSeconds>& timeInterval();
  static const Interval<engine::WaitRealSeconds>& realTimeInterval();
};

}  // namespace kit
