/*
 * Drives a timed change of one value through the Get and Set of a subclass. Begin records both
 * ends and enables the component; the frame and physics steps each advance their own progress and
 * apply the value eased from the larger. The frame step alone ends the change: OnFinish, then the
 * callback, then off.
 */
#include "camera/lens_behaviour.h"

#include <algorithm>

#include "camera/rig_ease.h"
#include "framework/library.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/render/camera.h"

namespace sniper {

void LensBehaviour::LensFields(engine::FieldVisitor& visit) {
  visit("fStart", fStart);
  visit("fValue", fValue);
  visit("fLerpUpdate", fLerpUpdate);
  visit("fLerpFixed", fLerpFixed);
  visit("fSpeed", fSpeed);
  visit("fPow", fPow);
}

void LensBehaviour::OnCreate() {
  // A second run would collect the cameras twice and switch off a change already under way.
  if (collected_) return;
  collected_ = true;
  Cameras.clear();
  for (engine::Camera* camera : GetEntity().GetComponentsInChildren<engine::Camera>())
    Cameras.emplace_back(camera);
  OnCamerasCollected();
  SetEnabled(false);
}

void LensBehaviour::Begin(float value, bool jump) {
  if (jump) {
    Set(value);
    onChange.Invoke(Get());
    return;
  }
  fLerpUpdate = 0;
  fLerpFixed = 0;
  fStart = Get();
  fValue = value;
  SetEnabled(true);
}

void LensBehaviour::SetCallback(engine::Callback func, engine::Value wParam, engine::Value lParam) {
  if (!func) return;
  callback.emplace(std::move(func), std::move(wParam), std::move(lParam));
}

bool LensBehaviour::Step(bool frameStep) {
  const float t = std::max(fLerpUpdate, fLerpFixed);
  const bool done = t >= 1 || RigFinishesAtOnce(fSpeed);
  // A progress past the end eases to exactly 1, so the last value is the target.
  Set(fStart + (fValue - fStart) * (done ? 1.0f : RigEaseClamped(t, fPow)));
  const float own = frameStep ? fLerpUpdate : fLerpFixed;
  // The clock that is behind sets the value silently: with the frame at 0.30 and physics at 0.28,
  // the physics step raises no event.
  if (own >= t) onChange.Invoke(Get());
  return done;
}

void LensBehaviour::OnUpdate() {
  fLerpUpdate += LibraryBase::GetUnscaleDeltaTime() * fSpeed;
  if (!Step(true)) return;
  OnFinish();
  if (callback) callback->Call(true);
  SetEnabled(false);
}

void LensBehaviour::OnPhysicsStep() {
  fLerpFixed += LibraryBase::GetUnscaleFixedDeltaTime() * fSpeed;
  Step(false);
}

}  // namespace sniper
