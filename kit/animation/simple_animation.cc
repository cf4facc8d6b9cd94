/*
 * Drives a transform's local position, rotation or scale from coroutines that share one loop:
 * write the value for the present progress, wait a frame, check that the target still exists, add
 * the frame's length. StartAnimation passes the derived class's routine to Start, which raises the
 * animating flag and runs it in the component's single task handle; a routine that reaches its end
 * calls the end action and then lowers the flag. StartMove and StartRotate run free routines of
 * the same shape, but keep no flag, use the caller's handle and count scaled game time.
 */
#include "kit/animation/simple_animation.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "kit/tasks/task_extensions.h"
#include "kit/tasks/time_extensions.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"

namespace kit {

namespace {

// A curve without keys means linear. The result is not clamped, unlike that of Progress, so a
// curve can carry an animation past its end value and back.
float Shape(const engine::Curve& curve, float t) {
  return curve.KeyCount() > 0 ? curve.Evaluate(t) : t;
}

// The progress of a move-to or rotate-to at t: a given curve counts even
// without keys; never outside 0..1.
float Progress(const std::optional<engine::Curve>& curve, float t) {
  return std::clamp(curve ? curve->Evaluate(t) : t, 0.0f, 1.0f);
}

// The routine needs its own copy because it reads the curve on later frames, when the caller's may
// be gone. Null becomes an empty optional, which Progress treats as linear.
std::optional<engine::Curve> CopyOf(const engine::Curve* curve) {
  if (curve == nullptr) return std::nullopt;
  return *curve;
}

// Parameters are taken by value so that they live in the coroutine as long as it runs. With
// maxTime 2 and 0.5 seconds played the progress is 0.25; a maxTime of 0 or less skips the loop and
// lands on destPos at once.
engine::Routine MoveToRoutine(engine::Runtime* runtime, engine::Ref<engine::Transform> target,
                              engine::Vec3 destPos, float maxTime,
                              std::optional<engine::Curve> curve, std::function<void()> endAction) {
  const engine::Vec3 start = target->GetLocalPosition();
  float curTime = 0;
  while (curTime < maxTime) {
    target->SetLocalPosition(start + (destPos - start) * Progress(curve, curTime / maxTime));
    co_await engine::NextFrame{};
    // The transform can be destroyed during the wait; the routine then ends without calling the
    // end action.
    if (!target) co_return;
    curTime += runtime->GetTime().deltaTime;
  }
  // Frames rarely add up to exactly maxTime, and a curve need not end at 1, so the destination is
  // written outright.
  target->SetLocalPosition(destPos);
  if (endAction) endAction();
}

engine::Routine RotateToRoutine(engine::Runtime* runtime, engine::Ref<engine::Transform> target,
                                engine::Quat destRot, float maxTime,
                                std::optional<engine::Curve> curve,
                                std::function<void()> endAction) {
  const engine::Quat start = target->GetLocalRotation();
  float curTime = 0;
  while (curTime < maxTime) {
    // Nlerp blends the two quaternions and normalises the result, so even with linear progress the
    // turning speed is not quite even.
    target->SetLocalRotation(engine::Nlerp(start, destRot, Progress(curve, curTime / maxTime)));
    co_await engine::NextFrame{};
    if (!target) co_return;
    curTime += runtime->GetTime().deltaTime;
  }
  target->SetLocalRotation(destRot);
  if (endAction) endAction();
}

}  // namespace

// --- SimpleAnimation --------------------------------------------------------

void SimpleAnimation::Fields(engine::FieldVisitor& visit) {
  visit("AnimateOnEnable", AnimateOnEnable);
  visit("AnimTime", AnimTime);
  visit("DelayTime", DelayTime);
  visit("UseRealTime", UseRealTime);
  visit("HideUntilDelay", HideUntilDelay);
}

void SimpleAnimation::OnCreate() {
  trans.Reset(&GetTransform());
  rectTrans.Reset(GetEntity().GetRectTransform());
}

void SimpleAnimation::OnEnable() {
  if (AnimateOnEnable) StartAnimation(false, {});
}

void SimpleAnimation::StartAnimation(bool reverse, std::function<void()> endAction) {
  if (!GetEntity().IsActiveInHierarchy()) return;
  Start(AnimateRoutine(reverse, std::move(endAction)));
}

void SimpleAnimation::Start(engine::Routine body) {
  // Raised before the launch: if a body finished during it, raising the flag afterwards would
  // leave it set with nothing running.
  animating_ = true;
  TaskExtensions::SafeStartTask(*this, animateRoutine, std::move(body));
}

engine::Routine SimpleAnimation::WaitDelay() {
  if (UseRealTime)
    co_await TimeExtensions::WaitRealSeconds(DelayTime);
  else
    co_await TimeExtensions::WaitScaledSeconds(DelayTime);
}

float SimpleAnimation::FrameTime() const {
  const engine::Time& time = GetRuntime().GetTime();
  return UseRealTime ? time.unscaledDeltaTime : time.deltaTime;
}

// --- move -------------------------------------------------------------------

void SimpleMoveAnimation::Fields(engine::FieldVisitor& visit) {
  SimpleAnimation::Fields(visit);
  visit("MoveToInitPos", MoveToInitPos);
  visit("DeltaPos", DeltaPos);
  visit("AnimCurve", AnimCurve);
}

engine::Routine SimpleMoveAnimation::AnimateRoutine(bool reverse, std::function<void()> endAction) {
  if (!trans) co_return;
  // The base is the position at this start, not at creation. At x = 100 with DeltaPos.x = 10 a
  // forward run goes from 100 to 110, or from 90 to 100 with MoveToInitPos; reversed, from 110 to
  // 100 or from 100 to 90.
  const engine::Vec3 base =
      trans->GetLocalPosition() - (MoveToInitPos ? DeltaPos : engine::Vec3(0));
  fromPos = base, toPos = base + DeltaPos, curDeltaPos = DeltaPos;
  if (reverse) fromPos = base + DeltaPos, toPos = base, curDeltaPos = -DeltaPos;
  // Written before the delay, so the entity waits at its starting point.
  trans->SetLocalPosition(fromPos);

  if (DelayTime != 0) {
    if (!reverse && HideUntilDelay) {
      const engine::Vec3 scale = trans->GetLocalScale();
      // Zero scale hides the entity while leaving it active; deactivating it would end this very
      // task.
      trans->SetLocalScale({0, 0, 0});
      co_await WaitDelay();
      if (!trans) co_return;
      trans->SetLocalScale(scale);
    } else {
      co_await WaitDelay();
      if (!trans) co_return;
    }
  }

  float curTime = 0;
  while (curTime < AnimTime) {
    trans->SetLocalPosition(fromPos + Shape(AnimCurve, curTime / AnimTime) * curDeltaPos);
    co_await engine::NextFrame{};
    if (!trans) co_return;
    curTime += FrameTime();
  }
  trans->SetLocalPosition(toPos);
  if (endAction) endAction();
  Animating(false);
}

void SimpleMoveAnimation::StartMove(engine::Component& executor, engine::Transform& target,
                                    engine::TaskHandle& subRoutine, engine::Vec3 destPos,
                                    float maxTime, const engine::Curve* curve,
                                    std::function<void()> endAction) {
  // Time comes from the executor's runtime, while the target may belong to another entity and
  // vanish first, hence the Ref that the routine checks after each wait.
  TaskExtensions::SafeStartTask(executor, subRoutine,
                                MoveToRoutine(&executor.GetRuntime(), engine::Ref(&target), destPos,
                                              maxTime, CopyOf(curve), std::move(endAction)));
}

// --- rotate -----------------------------------------------------------------

void SimpleRotateAnimation::Fields(engine::FieldVisitor& visit) {
  SimpleAnimation::Fields(visit);
  visit("RotateSpeeds", RotateSpeeds);
}

void SimpleRotateAnimation::OnCreate() {
  SimpleAnimation::OnCreate();
  // The angles at creation are the origin of both spins and turns until Init replaces them.
  initAngles = trans->GetLocalEulerAngles();
}

void SimpleRotateAnimation::Init(engine::Vec3 angles, engine::Vec3 rotateSpeeds) {
  initAngles = angles;
  RotateSpeeds = rotateSpeeds;
}

// Uses the same task handle as the spin, so a turn replaces a running spin and the other way
// round.
void SimpleRotateAnimation::StartAnimation(engine::Vec3 endAngles,
                                           std::function<void()> endAction) {
  if (!GetEntity().IsActiveInHierarchy()) return;
  Start(TurnToRoutine(endAngles, std::move(endAction)));
}

engine::Routine SimpleRotateAnimation::HiddenDelay() {
  // Read before the scale is zeroed, and written back after the wait whether or not hiding was
  // asked for.
  const engine::Vec3 scale = trans->GetLocalScale();
  if (HideUntilDelay) trans->SetLocalScale({0, 0, 0});
  co_await WaitDelay();
  if (trans) trans->SetLocalScale(scale);
}

// Each run begins again at initAngles, not at the present rotation, and the direction comes from
// the signs of RotateSpeeds alone. At 90 degrees a second, a frame of 0.1 seconds adds 9 degrees.
engine::Routine SimpleRotateAnimation::AnimateRoutine(bool /*reverse*/,
                                                      std::function<void()> endAction) {
  if (!trans) co_return;
  if (DelayTime != 0) co_await HiddenDelay();
  engine::Vec3 angles = initAngles;
  float curTime = 0;
  // With AnimTime 0 the loop is left only when the task is stopped or the transform is gone, so
  // the end action is not reached.
  while (AnimTime == 0 || curTime < AnimTime) {
    angles += FrameTime() * RotateSpeeds;
    trans->SetLocalEulerAngles(angles);
    co_await engine::NextFrame{};
    if (!trans) co_return;
    curTime += FrameTime();
  }
  if (endAction) endAction();
  Animating(false);
}

engine::Routine SimpleRotateAnimation::TurnToRoutine(engine::Vec3 endAngles,
                                                     std::function<void()> endAction) {
  if (!trans) co_return;
  if (DelayTime != 0) co_await HiddenDelay();
  const engine::Vec3 start = initAngles;
  float curTime = 0;
  while (curTime < AnimTime) {
    const float k = std::clamp(curTime / AnimTime, 0.0f, 1.0f);
    // Angles are not wrapped: from 350 to 10 degrees the halfway point is 350 + (10 - 350) * 0.5 =
    // 180.
    trans->SetLocalEulerAngles(start + (endAngles - start) * k);
    co_await engine::NextFrame{};
    if (!trans) co_return;
    curTime += FrameTime();
  }
  trans->SetLocalEulerAngles(endAngles);
  if (endAction) endAction();
  Animating(false);
}

void SimpleRotateAnimation::StartRotate(engine::Component& executor, engine::Transform& target,
                                        engine::TaskHandle& subRoutine, engine::Quat destRot,
                                        float maxTime, const engine::Curve* curve,
                                        std::function<void()> endAction) {
  TaskExtensions::SafeStartTask(
      executor, subRoutine,
      RotateToRoutine(&executor.GetRuntime(), engine::Ref(&target), destRot, maxTime, CopyOf(curve),
                      std::move(endAction)));
}

// --- scale ------------------------------------------------------------------

void SimpleScaleAnimation::Fields(engine::FieldVisitor& visit) {
  SimpleAnimation::Fields(visit);
  visit("ScaleToInitScale", ScaleToInitScale);
  visit("DeltaScale", DeltaScale);
  visit("AnimCurve", AnimCurve);
}

engine::Routine SimpleScaleAnimation::AnimateRoutine(bool reverse,
                                                     std::function<void()> endAction) {
  if (!trans) co_return;
  // Must be read before the delay zeroes the scale, since all the values of the run derive from
  // it.
  const engine::Vec3 base =
      trans->GetLocalScale() - (ScaleToInitScale ? DeltaScale : engine::Vec3(0));
  engine::Vec3 from = base, to = base + DeltaScale, delta = DeltaScale;
  if (reverse) from = base + DeltaScale, to = base, delta = -DeltaScale;

  if (DelayTime != 0) {
    if (!reverse && HideUntilDelay) trans->SetLocalScale({0, 0, 0});
    co_await WaitDelay();
    if (!trans) co_return;
    // Ends the hiding with the run's first scale. Without a delay the first pass of the loop
    // writes that scale.
    trans->SetLocalScale(from);
  }

  float curTime = 0;
  while (curTime < AnimTime) {
    const float t = curTime / AnimTime;
    float p = t;
    if (AnimCurve.KeyCount() > 0)
      p = reverse ? 1 - AnimCurve.Evaluate(1 - t) : AnimCurve.Evaluate(t);
    trans->SetLocalScale(from + p * delta);
    co_await engine::NextFrame{};
    if (!trans) co_return;
    curTime += FrameTime();
  }
  trans->SetLocalScale(to);
  if (endAction) endAction();
  Animating(false);
}

}  // namespace kit
