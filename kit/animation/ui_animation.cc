/*
 * Animates a canvas group's alpha or a transform's position, rotation or scale with coroutines
 * that write a value, wait and check that the target still exists. StartAnimation raises the flag
 * and runs the derived class's AnimateRoutine in the component's single task, so a new start
 * replaces the run before it. OnCreate has to come first: it takes the target and, for moves,
 * turns and scales, records the initial state from which runs are measured, so repeated moves and
 * scales do not drift. UIAnimationReverser works on a list of such components from outside.
 */
#include "kit/animation/ui_animation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kit/tasks/task_extensions.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/ui/canvas_group.h"

namespace kit {

namespace {

// The curve's value at t, or t itself for a curve without keys.
float Shape(const engine::Curve& curve, float t) {
  return curve.KeyCount() > 0 ? curve.Evaluate(t) : t;
}

// Names the component type and the entity's path so the content can be found. The component stays,
// but its routines end at once because their target is empty.
void Missing(const engine::Component& c, const char* what) {
  engine::Log::Warning(c.GetTypeName() + " on '" + c.GetEntity().GetPath() + "' has no " + what +
                       " to animate");
}

}  // namespace

// --- UIAnimation ------------------------------------------------------------

void UIAnimation::Fields(engine::FieldVisitor& visit) {
  visit("animating", animating);
  visit("animateOnEnable", animateOnEnable);
  visit("useRealTime", useRealTime);
  visit("delayTime", delayTime);
  visit("animTime", animTime);
  visit("hideUntilDelay", hideUntilDelay);
}

void UIAnimation::OnEnable() {
  if (animateOnEnable) StartAnimation(false, false, {});
}

void UIAnimation::StartAnimation(bool reverse, bool fromCurState, std::function<void()> endAction) {
  // On an inactive entity nothing starts, a running flag is not raised and the end action is never
  // called.
  if (!GetEntity().IsActiveInHierarchy()) return;
  animating = true;
  TaskExtensions::SafeStartTask(*this, animateRoutine,
                                AnimateRoutine(reverse, fromCurState, std::move(endAction)));
}

// Uses the clock that FrameTime reads, so the delay and the length of the run agree when game time
// is scaled.
engine::Routine UIAnimation::WaitDelay() {
  if (useRealTime)
    co_await engine::WaitRealSeconds{delayTime};
  else
    co_await engine::WaitSeconds{delayTime};
}

float UIAnimation::FrameTime() const {
  const engine::Time& time = GetRuntime().GetTime();
  return useRealTime ? time.unscaledDeltaTime : time.deltaTime;
}

float UIAnimation::UnscaledFrameTime() const {
  return GetRuntime().GetTime().unscaledDeltaTime;
}

// --- blink and fade ---------------------------------------------------------

namespace {

// Sets full alpha at creation, so the element is visible until a run writes another value. Null,
// after a warning, when the entity has no group.
engine::CanvasGroup* PrepareGroup(engine::Component& c) {
  auto* group = c.GetEntity().GetComponent<engine::CanvasGroup>();
  if (group != nullptr)
    group->SetAlpha(1);
  else
    Missing(c, "canvas group");
  return group;
}

}  // namespace

void UIBlinkAnimation::Fields(engine::FieldVisitor& visit) {
  UIAnimation::Fields(visit);
  visit("intervalTime", intervalTime);
  visit("startFromTransparent", startFromTransparent);
}

void UIBlinkAnimation::OnCreate() {
  canvasGroup.Reset(PrepareGroup(*this));
}

// A blink has no direction and no end, so reverse and the end action are unused; it runs until its
// task is stopped or the group is gone.
engine::Routine UIBlinkAnimation::AnimateRoutine(bool /*reverse*/, bool fromCurState,
                                                 std::function<void()> /*endAction*/) {
  if (!canvasGroup) co_return;
  float alpha = startFromTransparent ? 0.0f : 1.0f;
  if (fromCurState) alpha = std::max(0.0f, canvasGroup->GetAlpha());
  canvasGroup->SetAlpha(alpha);
  if (delayTime != 0) co_await WaitDelay();
  for (;;) {
    if (useRealTime)
      co_await engine::WaitRealSeconds{intervalTime};
    else
      co_await engine::WaitSeconds{intervalTime};
    if (!canvasGroup) co_return;
    // Exactly 0 counts as hidden and anything else as shown: an alpha of 0.4 taken over from the
    // current state goes to 0, then 1, then 0.
    canvasGroup->SetAlpha(canvasGroup->GetAlpha() == 0 ? 1.0f : 0.0f);
  }
}

void UIFadeAnimation::Fields(engine::FieldVisitor& visit) {
  UIAnimation::Fields(visit);
  visit("fadeOutValue", fadeOutValue);
  visit("startFromTransparent", startFromTransparent);
  visit("repeatNum", repeatNum);
}

void UIFadeAnimation::OnCreate() {
  canvasGroup.Reset(PrepareGroup(*this));
}

// Fades to and fro in legs of animTime seconds between two alphas, until the end alpha has been
// reached repeatNum times.
engine::Routine UIFadeAnimation::AnimateRoutine(bool reverse, bool fromCurState,
                                                std::function<void()> endAction) {
  if (!canvasGroup) co_return;
  // With fadeOutValue 0.8 the first leg runs from 0.8 to 0, or from 0 to 0.8 with
  // startFromTransparent; reverse swaps the two ends.
  float startAlpha = startFromTransparent ? 0.0f : fadeOutValue;
  float endAlpha = startFromTransparent ? fadeOutValue : 0.0f;
  if (reverse) std::swap(startAlpha, endAlpha);
  canvasGroup->SetAlpha(fromCurState ? std::max(0.0f, canvasGroup->GetAlpha()) : startAlpha);
  if (delayTime != 0) co_await WaitDelay();

  float fromAlpha = startAlpha, toAlpha = endAlpha;
  float curTime = 0;
  int repeatCount = 0;
  for (;;) {
    if (!canvasGroup) co_return;
    // A leg of no length arrives at once rather than dividing 0 by 0.
    const float ratio = animTime > 0 ? std::clamp(curTime / animTime, 0.0f, 1.0f) : 1.0f;
    canvasGroup->SetAlpha(fromAlpha + (toAlpha - fromAlpha) * ratio);
    // The clamped ratio has just written the leg's end value in this pass, so turning round here
    // never skips it.
    if (curTime > animTime) {
      // Only arrivals at endAlpha count, so repeatNum 2 plays three legs: there, back and there
      // again. With 0 the fade goes on until it is stopped.
      if (repeatNum != 0 && toAlpha == endAlpha && ++repeatCount == repeatNum) {
        if (endAction) endAction();
        co_return;
      }
      // The excess is carried over so the rhythm does not slip: with animTime 1, a curTime of 1.02
      // starts the next leg at 0.02.
      curTime -= animTime;
      // Exact comparison works because both variables only ever hold copies of startAlpha or
      // endAlpha, not computed values.
      fromAlpha = fromAlpha == startAlpha ? endAlpha : startAlpha;
      toAlpha = toAlpha == startAlpha ? endAlpha : startAlpha;
    }
    co_await engine::NextFrame{};
    curTime += FrameTime();
  }
}

// --- move -------------------------------------------------------------------

void UIMoveAnimation::Fields(engine::FieldVisitor& visit) {
  UIAnimation::Fields(visit);
  visit("moveToInitPos", moveToInitPos);
  visit("deltaPos", deltaPos);
  visit("animCurve", animCurve);
}

void UIMoveAnimation::OnCreate() {
  rectTrans.Reset(GetEntity().GetRectTransform());
  if (!rectTrans) {
    Missing(*this, "UI rectangle");
    return;
  }
  // The reference for runs, CheckInitState and Init; a position given to the rectangle later by
  // other code does not change it.
  initPos_ = rectTrans->GetAnchoredPosition();
  initScale_ = rectTrans->GetLocalScale();
}

bool UIMoveAnimation::CheckInitState() {
  if (!rectTrans) return false;
  const engine::Vec2 d = rectTrans->GetAnchoredPosition() - initPos_;
  // Compares squared lengths: 1e-10 stands for a distance of 0.00001, which lets rounding pass as
  // being in place.
  return d.x * d.x + d.y * d.y < 1e-10f;
}

// Puts the rectangle back but does not stop the task, so a run in progress goes on writing its own
// positions.
void UIMoveAnimation::Init() {
  if (!rectTrans) return;
  rectTrans->SetAnchoredPosition(initPos_);
  rectTrans->SetLocalScale(initScale_);
}

void UIMoveAnimation::SetMoveDirection(bool moveToRight) {
  // Taking the absolute value first makes repeated calls harmless: -30 becomes 30 for true and
  // stays -30 for false.
  deltaPos.x = moveToRight ? std::abs(deltaPos.x) : -std::abs(deltaPos.x);
}

// Runs in the same task handle as StartAnimation, so either kind of run replaces the other. The
// given curve drives the chosen axis and animCurve the other one.
void UIMoveAnimation::StartAnimationWithAdditionalCurve(bool xAxis, engine::Curve axisCurve,
                                                        std::function<void()> endAction) {
  if (!GetEntity().IsActiveInHierarchy()) return;
  animating = true;
  TaskExtensions::SafeStartTask(*this, animateRoutine,
                                TwoCurveRoutine(xAxis, std::move(axisCurve), std::move(endAction)));
}

engine::Routine UIMoveAnimation::AnimateRoutine(bool reverse, bool fromCurState,
                                                std::function<void()> endAction) {
  if (!rectTrans) co_return;
  // Measured from the position at creation, so a restart in mid-run keeps the same path. With
  // initPos_.x = 100 and deltaPos.x = 10 the forward run goes from 100 to 110, or from 90 to 100
  // with moveToInitPos.
  const engine::Vec2 base = moveToInitPos ? initPos_ - deltaPos : initPos_;
  engine::Vec2 from = base, to = base + deltaPos, delta = deltaPos;
  if (reverse) from = base + deltaPos, to = base, delta = -deltaPos;
  if (fromCurState) from = rectTrans->GetAnchoredPosition();
  rectTrans->SetAnchoredPosition(from);

  if (delayTime != 0) {
    if (!reverse && hideUntilDelay) rectTrans->SetLocalScale({0, 0, 0});
    co_await WaitDelay();
    if (!rectTrans) co_return;
    // Restores the scale recorded at creation. Reading it at the start of the run would pick up
    // zero if this run replaced one that was still hidden.
    rectTrans->SetLocalScale(initScale_);
  }

  float curTime = 0;
  while (curTime < animTime) {
    rectTrans->SetAnchoredPosition(from + Shape(animCurve, curTime / animTime) * delta);
    co_await engine::NextFrame{};
    if (!rectTrans) co_return;
    curTime += FrameTime();
  }
  rectTrans->SetAnchoredPosition(to);
  if (endAction) endAction();
  animating = false;
}

engine::Routine UIMoveAnimation::TwoCurveRoutine(bool xAxis, engine::Curve axisCurve,
                                                 std::function<void()> endAction) {
  if (!rectTrans) co_return;
  // The rectangle waits where it stands; the loop writes the start position only after the delay.
  if (delayTime != 0) {
    co_await WaitDelay();
    if (!rectTrans) co_return;
    rectTrans->SetLocalScale(initScale_);
  }
  const engine::Vec2 base = moveToInitPos ? initPos_ - deltaPos : initPos_;
  const engine::Vec2 from = base, to = base + deltaPos, delta = deltaPos;

  float curTime = 0;
  while (curTime < animTime) {
    const float t = curTime / animTime;
    // Two curves bend the path: with xAxis, where animCurve gives 0.5 and axisCurve 0.8, x has
    // covered 80 percent of its way and y 50 percent.
    const float a = Shape(animCurve, t), b = Shape(axisCurve, t);
    const float x = from.x + (xAxis ? b : a) * delta.x;
    const float y = from.y + (xAxis ? a : b) * delta.y;
    rectTrans->SetAnchoredPosition({x, y});
    co_await engine::NextFrame{};
    if (!rectTrans) co_return;
    curTime += FrameTime();
  }
  rectTrans->SetAnchoredPosition(to);
  if (endAction) endAction();
  animating = false;
}

// --- rotate -----------------------------------------------------------------

void UIRotateAnimation::Fields(engine::FieldVisitor& visit) {
  UIAnimation::Fields(visit);
  visit("rotateSpeed", rotateSpeed);
}

void UIRotateAnimation::OnCreate() {
  // Takes the entity's plain transform, so unlike the move it needs no UI rectangle and has no
  // warning to give.
  rectTrans.Reset(&GetTransform());
  initAngleZ = rectTrans->GetLocalEulerAngles().z;
}

bool UIRotateAnimation::CheckInitState() {
  return rectTrans && rectTrans->GetLocalEulerAngles().z == initAngleZ;
}

engine::Routine UIRotateAnimation::AnimateRoutine(bool /*reverse*/, bool fromCurState,
                                                  std::function<void()> endAction) {
  if (!rectTrans) co_return;
  if (delayTime != 0) {
    // Read before hiding, because the zero written next would otherwise be the value restored.
    const engine::Vec3 scale = rectTrans->GetLocalScale();
    if (hideUntilDelay) rectTrans->SetLocalScale({0, 0, 0});
    co_await WaitDelay();
    if (!rectTrans) co_return;
    rectTrans->SetLocalScale(scale);
  }
  // Goes on from the present z angle or begins again at the one recorded at creation; x and y are
  // written as 0 either way.
  float angle = fromCurState ? rectTrans->GetLocalEulerAngles().z : initAngleZ;
  float curTime = 0;
  // With animTime 0 the spin lasts until the task is stopped or the transform is gone, and the
  // lines after the loop are not reached.
  while (animTime == 0 || curTime < animTime) {
    // The turn itself always follows real time, whatever the clock of its length.
    angle += UnscaledFrameTime() * rotateSpeed;
    rectTrans->SetLocalEulerAngles({0, 0, angle});
    co_await engine::NextFrame{};
    if (!rectTrans) co_return;
    curTime += FrameTime();
  }
  rectTrans->SetLocalEulerAngles({0, 0, rotateSpeed * animTime});
  if (endAction) endAction();
  animating = false;
}

// --- scale ------------------------------------------------------------------

void UIScaleAnimationInfo::Fields(engine::FieldVisitor& visit) {
  visit("useRealTime", useRealTime);
  visit("delayTime", delayTime);
  visit("animTime", animTime);
  visit("scaleToInitScale", scaleToInitScale);
  visit("deltaScale", deltaScale);
  visit("animCurve", animCurve);
}

void UIScaleAnimation::Fields(engine::FieldVisitor& visit) {
  UIAnimation::Fields(visit);
  visit("scaleToInitScale", scaleToInitScale);
  visit("deltaScale", deltaScale);
  visit("animCurve", animCurve);
  visit("initScale", initScale);
}

void UIScaleAnimation::OnCreate() {
  rectTrans.Reset(&GetTransform());
  initScale = rectTrans->GetLocalScale();
}

bool UIScaleAnimation::CheckInitState() {
  if (!rectTrans) return false;
  const engine::Vec3 d = rectTrans->GetLocalScale() - initScale;
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

UIScaleAnimationInfo UIScaleAnimation::GetInfo() const {
  // The values are positional, so their order must match the order in which UIScaleAnimationInfo
  // takes them.
  return {useRealTime, delayTime, animTime, scaleToInitScale, deltaScale, animCurve};
}

// Best called between runs: a loop in progress reads the clock, animTime and animCurve afresh each
// frame, but keeps the end points it worked out after its delay.
void UIScaleAnimation::SetInfo(const UIScaleAnimationInfo& info) {
  useRealTime = info.useRealTime;
  delayTime = info.delayTime;
  animTime = info.animTime;
  scaleToInitScale = info.scaleToInitScale;
  deltaScale = info.deltaScale;
  animCurve = info.animCurve;
}

engine::Routine UIScaleAnimation::AnimateRoutine(bool reverse, bool fromCurState,
                                                 std::function<void()> endAction) {
  if (!rectTrans) co_return;
  if (delayTime != 0) {
    if (!reverse && hideUntilDelay) rectTrans->SetLocalScale({0, 0, 0});
    co_await WaitDelay();
    if (!rectTrans) co_return;
    // Ends the hiding, and must come before the current scale is read below, which would otherwise
    // be zero.
    rectTrans->SetLocalScale(initScale);
  }
  // With initScale 1 and deltaScale 0.2 the forward run grows from 1 to 1.2, or from 0.8 to 1 with
  // scaleToInitScale.
  const engine::Vec3 base = scaleToInitScale ? initScale - deltaScale : initScale;
  engine::Vec3 from = base, to = base + deltaScale, delta = deltaScale;
  if (reverse) from = base + deltaScale, to = base, delta = -deltaScale;
  if (fromCurState) from = rectTrans->GetLocalScale();

  float curTime = 0;
  while (curTime < animTime) {
    const float t = curTime / animTime;
    float p = t;
    if (animCurve.KeyCount() > 0)
      p = reverse ? 1 - animCurve.Evaluate(1 - t) : animCurve.Evaluate(t);
    rectTrans->SetLocalScale(from + p * delta);
    co_await engine::NextFrame{};
    if (!rectTrans) co_return;
    curTime += FrameTime();
  }
  rectTrans->SetLocalScale(to);
  if (endAction) endAction();
  animating = false;
}

// --- reverser ---------------------------------------------------------------

void UIAnimationReverser::Fields(engine::FieldVisitor& visit) {
  visit("animations", animations);
}

void UIAnimationReverser::StartAnimation() {
  // Plays each animation backwards from its end state with no end action; references that have
  // become empty are skipped.
  for (auto& animation : animations)
    if (UIAnimation* a = animation.Get()) a->StartAnimation(true, false, {});
}

void UIAnimationReverser::StopAnimation() {
  for (auto& animation : animations) {
    UIAnimation* a = animation.Get();
    if (a == nullptr) continue;
    engine::Entity& entity = a->GetEntity();
    // Deactivating the entity ends its running task where it stands. Activating it again brings
    // OnEnable, so an animation with animateOnEnable starts forwards anew.
    entity.SetActive(false);
    entity.SetActive(true);
  }
}

}  // namespace kit
