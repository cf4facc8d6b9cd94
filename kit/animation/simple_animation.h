// SimpleAnimation: components that move, rotate or scale any entity's transform
// in its local space, the world counterpart of the UI animations. They run on game
// time unless told otherwise (so they stop while the game is paused) and wait
// their delays on the shared wait objects. A new start replaces the running task,
// whose end action is then never called; deactivating the entity ends it where it
// stands. SimpleMoveAnimation::StartMove and SimpleRotateAnimation::StartRotate
// move or turn any transform towards a target on behalf of any component.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace kit {

class SimpleAnimation : public engine::Component {
 public:
  // Starts forwards each time the entity is enabled.
  bool AnimateOnEnable = false;
  float AnimTime = 0;
  // Exactly 0: no wait before the run.
  float DelayTime = 0;
  bool UseRealTime = false;
  // Local scale zero during the delay.
  bool HideUntilDelay = false;

  bool Animating() const { return animating_; }
  void Animating(bool value) { animating_ = value; }

  void Fields(engine::FieldVisitor& visit) override;
  // Takes the transform; a derived class calls it first.
  void OnCreate() override;
  void OnEnable() override;

  // Only on an entity active in the hierarchy; otherwise nothing happens and
  // `endAction` is never called.
  void StartAnimation(bool reverse = false, std::function<void()> endAction = {});

 protected:
  virtual engine::Routine AnimateRoutine(bool reverse, std::function<void()> endAction) = 0;
  // Waits DelayTime seconds on the animation's clock (the shared wait objects).
  engine::Routine WaitDelay();
  // The length of the frame just begun on the animation's clock.
  float FrameTime() const;
  // Runs `body` as the animation's task.
  void Start(engine::Routine body);

  engine::TaskHandle animateRoutine;
  engine::Ref<engine::Transform> trans;
  // Kept for derived classes; empty on a plain transform.
  engine::Ref<engine::RectTransform> rectTrans;

 private:
  bool animating_ = false;
};

// Moves the local position by DeltaPos along AnimCurve (no keys: linear).
class SimpleMoveAnimation : public SimpleAnimation {
 public:
  // The forward run ends at the position the run starts from, not begins there.
  bool MoveToInitPos = false;
  engine::Vec3 DeltaPos{0, 0, 0};
  engine::Curve AnimCurve;

  void Fields(engine::FieldVisitor& visit) override;

  // Moves `target` from where it is to `destPos` in `maxTime` game seconds, in a
  // task on `executor` kept in `subRoutine` (a second call through the same
  // variable replaces the first). With a curve (even one without keys) the
  // progress is curve(t), clamped to 0..1; without, t.
  static void StartMove(engine::Component& executor, engine::Transform& target,
                        engine::TaskHandle& subRoutine, engine::Vec3 destPos, float maxTime,
                        const engine::Curve* curve = nullptr, std::function<void()> endAction = {});

 protected:
  engine::Routine AnimateRoutine(bool reverse, std::function<void()> endAction) override;

 private:
  engine::Vec3 fromPos{0, 0, 0};
  engine::Vec3 toPos{0, 0, 0};
  engine::Vec3 curDeltaPos{0, 0, 0};
};

// Spins at RotateSpeeds degrees a second per axis for AnimTime seconds (0: for
// ever), or turns to given angles.
class SimpleRotateAnimation : public SimpleAnimation {
 public:
  engine::Vec3 RotateSpeeds{0, 0, 0};

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

  // Stores both; starts nothing.
  void Init(engine::Vec3 initAngles, engine::Vec3 rotateSpeeds);
  using SimpleAnimation::StartAnimation;
  // Turns from the initial angles to `endAngles` in AnimTime, each Euler angle
  // on its own and linearly (so it can take the long way round).
  void StartAnimation(engine::Vec3 endAngles, std::function<void()> endAction = {});

  // Turns `target` from its rotation to `destRot` in `maxTime` game seconds, as
  // StartMove does.
  static void StartRotate(engine::Component& executor, engine::Transform& target,
                          engine::TaskHandle& subRoutine, engine::Quat destRot, float maxTime,
                          const engine::Curve* curve = nullptr,
                          std::function<void()> endAction = {});

  engine::Vec3 InitAngles() const { return initAngles; }

 protected:
  engine::Routine AnimateRoutine(bool reverse, std::function<void()> endAction) override;

 private:
  engine::Routine TurnToRoutine(engine::Vec3 endAngles, std::function<void()> endAction);
  // Waits the delay, hiding the entity when asked and restoring its scale after.
  engine::Routine HiddenDelay();

  engine::Vec3 initAngles{0, 0, 0};
};

// Scales by DeltaScale along AnimCurve; in reverse the curve is played mirrored.
// The base is the scale at each start, so forward runs accumulate.
class SimpleScaleAnimation : public SimpleAnimation {
 public:
  // The forward run ends at the scale the run starts from, not begins there.
  bool ScaleToInitScale = false;
  engine::Vec3 DeltaScale{0, 0, 0};
  engine::Curve AnimCurve;

  void Fields(engine::FieldVisitor& visit) override;

 protected:
  engine::Routine AnimateRoutine(bool reverse, std::function<void()> endAction) override;
};

}  // namespace kit
