// Animator: named states, each a clip of keyframed tracks on the entity or a descendant,
// evaluated in the animation step of every frame. When enabled it starts its default
// state; Play(name) starts a state at time 0, applied in the next animation step.
//
// Clips are authored in the animator's own fields (one curve per channel):
//   { "type": "Animator", "defaultState": "Idle", "updateMode": "Normal", "speed": 1,
//     "states": [
//       { "name": "Reroad", "loop": false, "next": "Idle", "speed": 1, "length": 0,
//         "tracks": [
//           { "path": "Bolt", "property": "localPosition",
//             "x": [[0, 0], [0.5, -0.2], [1, 0]] },
//           { "path": "Flash", "property": "active", "x": [[0, 1], [0.1, 0]] },
//           { "path": "Panel", "property": "field", "component": "CanvasGroup",
//             "field": "alpha", "x": [[0, 0], [1, 1]] } ] } ] }
// - "path": a "/"-separated path of child names below the animator's entity ("" = itself).
// - "property": localPosition, localEuler, localScale (channels x, y, z), active (x > 0.5
//   means active), or field: a float, int, bool, vector or colour field of the named
//   component type, written through its Fields() (channels x, y, z, w; r, g, b, a).
//   A channel without keys is left alone (rotations keep the angle they had at the start).
// - Curves are lists of keys [time, value] or [time, value, inTangent, outTangent].
// - "length": 0 means the last key time of the state's tracks.
// - At its end a state without "loop" holds its last pose, or goes on to "next".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/fields.h"

namespace engine {

enum class AnimatedProperty { LocalPosition, LocalEuler, LocalScale, Active, Field };
template <>
struct EnumNames<AnimatedProperty> {
  static constexpr EnumValueName values[] = {
      {0, "localPosition"}, {1, "localEuler"}, {2, "localScale"}, {3, "active"}, {4, "field"}};
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };
template <>
struct EnumNames<AnimatorUpdateMode> {
  static constexpr EnumValueName values[] = {{0, "Normal"}, {1, "UnscaledTime"}};
};

struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::string component;  // for "field"
  std::string field;      // for "field"
  Curve x, y, z, w;
  void Fields(FieldVisitor& visit);
  float LastKeyTime() const;
};

struct AnimatorState {
  std::string name;
  bool loop = false;
  std::string next;
  float speed = 1;
  float length = 0;
  std::vector<AnimationTrack> tracks;
  void Fields(FieldVisitor& visit);
  float Length() const;
};

class Animator : public Component {
 public:
  // False (and a log line) for a state the animator does not have.
  bool Play(std::string_view state);
  // Leaves the pose as it is and plays nothing.
  void Stop();
  // True while that state is current and has not reached its end (looping states never do).
  bool IsPlaying(std::string_view state) const;
  bool IsPlaying() const;
  const std::string& GetCurrentStateName() const { return current_; }
  // Seconds into the current state, and that time over the state's length.
  float GetStateTime() const { return static_cast<float>(time_); }
  float GetNormalizedTime() const;
  bool HasState(std::string_view name) const { return FindState(name) != nullptr; }
  const std::vector<AnimatorState>& GetStates() const { return states_; }
  // Adds or replaces a state of that name.
  void AddState(AnimatorState state);
  const std::string& GetDefaultState() const { return defaultState_; }
  void SetDefaultState(std::string name) { defaultState_ = std::move(name); }
  float GetSpeed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s; }
  AnimatorUpdateMode GetUpdateMode() const { return updateMode_; }
  void SetUpdateMode(AnimatorUpdateMode m) { updateMode_ = m; }

  // One animation step of `dt` seconds; the animation system calls it every frame.
  void Advance(float dt);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& visit) override;

 private:
  const AnimatorState* FindState(std::string_view name) const;
  void Begin(const AnimatorState& state, double time);
  void Apply(const AnimatorState& state, float t);

  std::string defaultState_;
  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
  float speed_ = 1;
  std::vector<AnimatorState> states_;

  std::string current_;
  double time_ = 0;
  bool pending_ = false;  // started, first pose not yet applied
  bool finished_ = false;
  // Euler angles of each rotation track's target when the state began.
  std::vector<Vec3> startEuler_;
};

}  // namespace engine
