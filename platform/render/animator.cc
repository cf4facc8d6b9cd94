/*
 * Plays one named state at a time, writing its keyed curves to transforms, active flags and
 * component fields at or below the animator's entity. Begin selects a state and sets the clock;
 * Advance, called by the animation system, moves the clock and passes the time to Apply, which
 * evaluates each track. For component fields, Apply sends a FieldWriter through the component's
 * Fields, and it writes where the name matches. The playing state is remembered by name and looked
 * up again on each Advance.
 */
#include "platform/render/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/render/animation_system.h"

namespace engine {
namespace {

// Writes the curves' values at one time into one named field of a component.
class FieldWriter final : public FieldVisitor {
 public:
  FieldWriter(std::string_view field, const AnimationTrack& track, float t)
      : field_(field), track_(track), t_(t) {}

  void Visit(std::string_view n, bool& v) override {
    // Exactly 0.5 gives false, and a curve without keys leaves the field as it was.
    if (Mine(n) && track_.x.KeyCount()) v = track_.x.Evaluate(t_) > 0.5f;
  }
  void Visit(std::string_view n, int& v) override {
    // Rounds to the nearest integer, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (Mine(n) && track_.x.KeyCount()) v = static_cast<int>(std::lround(track_.x.Evaluate(t_)));
  }
  void Visit(std::string_view n, float& v) override {
    if (Mine(n)) Channel(track_.x, v);
  }
  void Visit(std::string_view n, double& v) override {
    if (Mine(n) && track_.x.KeyCount()) v = track_.x.Evaluate(t_);
  }
  void Visit(std::string_view, std::string&) override {}
  void Visit(std::string_view n, Vec2& v) override {
    if (Mine(n)) Channels(&v.x, 2);
  }
  void Visit(std::string_view n, Vec3& v) override {
    if (Mine(n)) Channels(&v.x, 3);
  }
  void Visit(std::string_view n, Vec4& v) override {
    if (Mine(n)) Channels(&v.x, 4);
  }
  void Visit(std::string_view, Quat&) override {}
  void Visit(std::string_view n, Color& v) override {
    if (Mine(n)) Channels(&v.r, 4);
  }
  void Visit(std::string_view, LayerMask&) override {}
  void Visit(std::string_view, Curve&) override {}
  void VisitEnum(std::string_view, int&, const EnumValueName*, size_t) override {}
  void VisitRef(std::string_view, RefSlot&) override {}
  void VisitEvent(std::string_view, EventBase&) override {}
  bool BeginList(std::string_view, size_t&) override { return false; }
  void EndList() override {}
  bool BeginRecord(std::string_view) override { return false; }
  void EndRecord() override {}

 private:
  bool Mine(std::string_view n) const { return n == field_; }
  void Channel(const Curve& c, float& v) const {
    if (c.KeyCount()) v = c.Evaluate(t_);
  }
  // Treats v as n consecutive floats, so it depends on the member order of the vector and colour
  // types. A Vec2 reads just the x and y curves.
  void Channels(float* v, int n) const {
    const Curve* curves[] = {&track_.x, &track_.y, &track_.z, &track_.w};
    for (int i = 0; i < n; ++i) Channel(*curves[i], v[i]);
  }

  // The name and track are borrowed, so a writer must not outlive its track; Apply makes one on
  // the stack for each use.
  std::string_view field_;
  const AnimationTrack& track_;
  float t_;
};

Transform* Resolve(Transform& root, const std::string& path) {
  return path.empty() ? &root : root.Find(path);
}

}  // namespace

void AnimationTrack::Fields(FieldVisitor& visit) {
  visit("path", path);
  visit("property", property);
  visit("component", component);
  visit("field", field);
  visit("x", x);
  visit("y", y);
  visit("z", z);
  visit("w", w);
}

// Looks only at the last key of each curve, so it relies on keys sorted by time. A track without
// keys gives 0.
float AnimationTrack::LastKeyTime() const {
  float t = 0;
  for (const Curve* c : {&x, &y, &z, &w})
    if (c->KeyCount()) t = std::max(t, c->Keys().back().time);
  return t;
}

void AnimatorState::Fields(FieldVisitor& visit) {
  visit("name", name);
  visit("loop", loop);
  visit("next", next);
  visit("speed", speed);
  visit("length", length);
  visit("tracks", tracks);
}

float AnimatorState::Length() const {
  // An explicit length wins even over later keys: with length 1 and a last key at 2, the state
  // ends at 1.
  if (length > 0) return length;
  float t = 0;
  for (auto& track : tracks) t = std::max(t, track.LastKeyTime());
  return t;
}

// Replaying the current state restarts it, while an unknown name leaves whatever is playing
// untouched. Nothing is written until the next Advance.
bool Animator::Play(std::string_view state) {
  const AnimatorState* s = FindState(state);
  if (!s) {
    Log::Warning("animator on '" + (IsAlive() ? GetEntity().GetPath() : std::string("?")) +
                 "': no state \"" + std::string(state) + "\"");
    return false;
  }
  Begin(*s, 0);
  return true;
}

// Values already written stay as they are; only the playback state is reset.
void Animator::Stop() {
  current_.clear();
  pending_ = false;
  finished_ = false;
  time_ = 0;
}

bool Animator::IsPlaying(std::string_view state) const {
  // A state that has run out keeps its name in current_, so the finished flag is what tells it
  // from a playing one.
  return !current_.empty() && current_ == state && !finished_;
}

bool Animator::IsPlaying() const {
  return !current_.empty() && !finished_;
}

float Animator::GetNormalizedTime() const {
  const AnimatorState* s = FindState(current_);
  if (!s) return 0;
  float len = s->Length();
  // Time 1.5 in a state of length 2 gives 0.75; a state of length 0 counts as complete.
  return len > 0 ? static_cast<float>(time_ / len) : 1.0f;
}

void Animator::AddState(AnimatorState state) {
  for (auto& s : states_)
    if (s.name == state.name) {
      // Replacing in place keeps the state's position, which matters because OnEnable may start
      // the first one. startEuler_ is not resized here, so Apply checks its index against it.
      s = std::move(state);
      return;
    }
  states_.push_back(std::move(state));
}

const AnimatorState* Animator::FindState(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::Begin(const AnimatorState& state, double time) {
  current_ = state.name;
  time_ = time;
  // Makes the next Advance apply the starting time itself, without adding its dt, so the opening
  // pose is not skipped.
  pending_ = true;
  finished_ = false;
  // Captured before this state writes anything; a track whose path finds no transform keeps zero.
  startEuler_.assign(state.tracks.size(), Vec3(0));
  for (size_t i = 0; i < state.tracks.size(); ++i)
    if (Transform* t = Resolve(GetTransform(), state.tracks[i].path))
      startEuler_[i] = t->GetLocalEulerAngles();
}

void Animator::Advance(float dt) {
  const AnimatorState* s = FindState(current_);
  if (!s) return;
  if (pending_) {
    pending_ = false;
    Apply(*s, static_cast<float>(time_));
    return;
  }
  if (finished_) return;
  // A negative speed holds the clock rather than playing backwards. With dt 0.02, state speed 2
  // and animator speed 0.5, time grows by 0.02.
  time_ += std::max(0.0, static_cast<double>(dt) * s->speed * speed_);
  const double length = s->Length();
  if (s->loop) {
    // The remainder keeps the overshoot: 2.3 in a loop of length 2 continues at 0.3. Zero length
    // is handled apart because fmod by zero gives NaN.
    time_ = length > 0 ? std::fmod(time_, length) : 0;
    Apply(*s, static_cast<float>(time_));
    return;
  }
  if (time_ < length) {
    Apply(*s, static_cast<float>(time_));
    return;
  }
  // The clock has usually passed the end, so the final pose is taken at the length itself.
  Apply(*s, static_cast<float>(length));
  const AnimatorState* next = FindState(s->next);
  // Apply can switch entities off, and disabling this animator's own entity runs Stop, which
  // clears current_. Comparing the name again keeps a stopped animator from moving on to the next
  // state.
  if (next && current_ == s->name) {
    // Time past the end carries over: reaching 1.25 in a state of length 1 starts the next at
    // 0.25. One call makes at most one such transition.
    Begin(*next, time_ - length);
    // The new state is applied right below, so the next Advance must move the clock rather than
    // show the same time again.
    pending_ = false;
    Apply(*next, static_cast<float>(time_));
  } else if (current_ == s->name) {
    // Clamping makes the normalized time of a finished state read 1.
    time_ = length;
    finished_ = true;
  }
}

void Animator::Apply(const AnimatorState& state, float t) {
  Transform& root = GetTransform();
  for (size_t i = 0; i < state.tracks.size(); ++i) {
    const AnimationTrack& track = state.tracks[i];
    Transform* target = Resolve(root, track.path);
    if (!target) continue;
    // Replaces just the keyed axes: a track with only y keys keeps the x and z it was given.
    auto channels = [&](Vec3 v) {
      if (track.x.KeyCount()) v.x = track.x.Evaluate(t);
      if (track.y.KeyCount()) v.y = track.y.Evaluate(t);
      if (track.z.KeyCount()) v.z = track.z.Evaluate(t);
      return v;
    };
    switch (track.property) {
      case AnimatedProperty::LocalPosition:
        target->SetLocalPosition(channels(target->GetLocalPosition()));
        break;
      case AnimatedProperty::LocalScale:
        target->SetLocalScale(channels(target->GetLocalScale()));
        break;
      case AnimatedProperty::LocalEuler:
        // Read-back angles may come out in another equivalent form, so unkeyed
        // channels keep the angle the state started with.
        target->SetLocalEulerAngles(
            channels(i < startEuler_.size() ? startEuler_[i] : target->GetLocalEulerAngles()));
        break;
      case AnimatedProperty::Active:
        if (track.x.KeyCount()) {
          bool active = track.x.Evaluate(t) > 0.5f;
          // Sets the flag only when it differs, so a held value does not call SetActive every
          // frame.
          if (target->GetEntity().IsActiveSelf() != active) target->GetEntity().SetActive(active);
        }
        break;
      case AnimatedProperty::Field:
        for (auto& c : target->GetEntity().Components()) {
          // Only the first live component of the named type is written; further ones of that type
          // are left alone.
          if (!c->IsAlive() || GetRuntime().Types().NameOf(*c) != track.component) continue;
          FieldWriter writer(track.field, track, t);
          c->Fields(writer);
          break;
        }
        break;
    }
  }
}

void Animator::OnCreate() {
  // Joining at creation rather than on each enable keeps the animator listed once; the animation
  // system passes over it while disabled.
  GetRuntime().Service<AnimationSystem>().Add(*this);
}

void Animator::OnEnable() {
  const AnimatorState* s = FindState(defaultState_);
  // Only an empty default falls back to the first state; a name that matches nothing starts
  // nothing.
  if (!s && !states_.empty() && defaultState_.empty()) s = &states_.front();
  if (s) Begin(*s, 0);
}

void Animator::OnDisable() {
  // Forgets the position, so enabling again starts the default state from 0.
  Stop();
}

void Animator::Fields(FieldVisitor& visit) {
  visit("defaultState", defaultState_);
  visit("updateMode", updateMode_);
  visit("speed", speed_);
  visit("states", states_);
}

}  // namespace engine
