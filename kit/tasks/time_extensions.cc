/*
 * Hands out references to wait objects that live as long as the program. Cached looks a duration
 * up in the map of its wait type and adds it on a miss, while NaN and infinite durations branch
 * off to fixed objects in Uncached. The frame and physics waits need no key and are single
 * statics.
 */
#include "kit/tasks/time_extensions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/core/log.h"

namespace kit {

namespace {

constexpr size_t kInitialCapacity = 100;

template <class Wait>
TimeExtensions::Interval<Wait>& MakeInterval() {
  // One map per wait type, built on first use, so scaled and real waits of equal length never mix.
  static TimeExtensions::Interval<Wait> map = [] {
    TimeExtensions::Interval<Wait> m;
    m.reserve(kInitialCapacity);
    return m;
  }();
  return map;
}

// The fixed wait for a non-finite duration.
template <class Wait>
const Wait& Uncached(float seconds, const char* kind) {
  static const Wait nan{std::numeric_limits<float>::quiet_NaN()};
  static const Wait forever{std::numeric_limits<float>::infinity()};
  static const Wait none{-std::numeric_limits<float>::infinity()};
  if (std::isnan(seconds)) {
    engine::Log::Error(std::string("TimeExtensions: a wait of NaN ") + kind +
                       " seconds, which never ends");
    return nan;
  }
  // NaN has already returned, so the sign alone separates the two infinities.
  return seconds > 0 ? forever : none;
}

template <class Wait>
const Wait& Cached(float seconds, const char* kind) {
  if (!std::isfinite(seconds)) return Uncached<Wait>(seconds, kind);
  auto& map = MakeInterval<Wait>();
  auto it = map.find(seconds);
  // References to unordered_map elements survive rehashing, so waits handed out earlier stay valid
  // when the map outgrows its reserved capacity.
  if (it == map.end()) it = map.emplace(seconds, Wait{seconds}).first;
  return it->second;
}

}  // namespace

size_t FloatComparer::operator()(float key) const {
  // -0 has the bits 0x80000000 yet equals +0; without this line equal keys would hash differently
  // and break the map's rule.
  if (key == 0) return 0;
  int32_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  return static_cast<size_t>(static_cast<int64_t>(bits));
}

const engine::WaitSeconds& TimeExtensions::WaitScaledSeconds(float seconds) {
  return Cached<engine::WaitSeconds>(seconds, "scaled");
}

const engine::WaitRealSeconds& TimeExtensions::WaitRealSeconds(float seconds) {
  return Cached<engine::WaitRealSeconds>(seconds, "real");
}

const engine::EndOfFrame& TimeExtensions::WaitEndOfFrame() {
  static const engine::EndOfFrame endOfFrameInterval;
  return endOfFrameInterval;
}

const engine::NextPhysicsStep& TimeExtensions::WaitPhysicsStep() {
  static const engine::NextPhysicsStep physicsStepInterval;
  return physicsStepInterval;
}

const TimeExtensions::Interval<engine::WaitSeconds>& TimeExtensions::timeInterval() {
  return MakeInterval<engine::WaitSeconds>();
}

const TimeExtensions::Interval<engine::WaitRealSeconds>& TimeExtensions::realTimeInterval() {
  return MakeInterval<engine::WaitRealSeconds>();
}

}  // namespace kit
