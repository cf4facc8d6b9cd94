#include "camera/zoom_behaviour.h"

#include <algorithm>

#include "camera/rig_ease.h"
#include "framework/library.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/render/camera.h"

void ZoomBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("fStart", fStart);
  visit("fValue", fValue);
  visit("fLerpUpdate", fLerpUpdate);
  visit("fLerpFixed", fLerpFixed);
  visit("fSpeed", fSpeed);
  visit("fPow", fPow);
  visit("fDefault", fDefault);
  visit("onChange", onChange);
}

void ZoomBehaviour::OnCreate() {
  if (collected_) return;
  collected_ = true;
  Cameras.clear();
  for (engine::Camera* camera : GetEntity().GetComponentsInChildren<engine::Camera>())
    Cameras.emplace_back(camera);
  if (!Cameras.empty()) rawcamera_transform = &Cameras.front()->GetTransform();
  SetEnabled(false);
}

void ZoomBehaviour::OnStart() {
  fDefault = Get();
}

float ZoomBehaviour::Get() const {
  return rawcamera_transform ? -rawcamera_transform->GetLocalPosition().z : 0;
}

void ZoomBehaviour::Set(float value) {
  if (!rawcamera_transform) return;
  const engine::Vec3 p = rawcamera_transform->GetLocalPosition();
  rawcamera_transform->SetLocalPosition({p.x, p.y, -value});
}

bool ZoomBehaviour::ON(float value, float time, float pow) {
  if (value == Get()) return false;
  if (time != 0) {
    fLerpUpdate = 0;
    fLerpFixed = 0;
    fStart = Get();
    fValue = value;
    if (time >= 0) fSpeed = LibraryBase::Divide(1, time);
    if (pow > 0) fPow = pow;
    SetEnabled(true);
  } else {
    Set(value);
    onChange.Invoke(Get());
  }
  return true;
}

void ZoomBehaviour::SetCallback(engine::Callback func, engine::Value wParam, engine::Value lParam) {
  if (!func) return;
  callback.emplace(std::move(func), std::move(wParam), std::move(lParam));
}

bool ZoomBehaviour::Step(bool frameStep) {
  const float t = std::max(fLerpUpdate, fLerpFixed);
  const bool done = t >= 1 || RigFinishesAtOnce(fSpeed);
  // A progress past the end eases to exactly 1, so the last distance is the target.
  Set(fStart + (fValue - fStart) * (done ? 1.0f : RigEaseClamped(t, fPow)));
  const float own = frameStep ? fLerpUpdate : fLerpFixed;
  if (own >= t) onChange.Invoke(Get());
  return done;
}

void ZoomBehaviour::OnUpdate() {
  fLerpUpdate += LibraryBase::GetUnscaleDeltaTime() * fSpeed;
  if (!Step(true)) return;
  if (callback) callback->Call(true);
  SetEnabled(false);
}

void ZoomBehaviour::OnPhysicsStep() {
  fLerpFixed += LibraryBase::GetUnscaleFixedDeltaTime() * fSpeed;
  Step(false);
}
