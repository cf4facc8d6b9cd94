#include "camera/field_of_view_behaviour.h"

#include <algorithm>

#include "camera/rig_ease.h"
#include "framework/library.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/render/camera.h"

void FieldOfViewBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("fStart", fStart);
  visit("fValue", fValue);
  visit("fLerpUpdate", fLerpUpdate);
  visit("fLerpFixed", fLerpFixed);
  visit("fSpeed", fSpeed);
  visit("fPow", fPow);
  visit("onChange", onChange);
}

void FieldOfViewBehaviour::OnCreate() {
  if (collected_) return;
  collected_ = true;
  Cameras.clear();
  for (engine::Camera* camera : GetEntity().GetComponentsInChildren<engine::Camera>())
    Cameras.emplace_back(camera);
  SetEnabled(false);
}

float FieldOfViewBehaviour::Get() const {
  if (Cameras.empty() || !Cameras.front()) return 0;
  return Cameras.front()->GetFieldOfView();
}

void FieldOfViewBehaviour::Set(float value) {
  for (auto& camera : Cameras)
    if (camera) camera->SetFieldOfView(value);
}

bool FieldOfViewBehaviour::ON(float value, float fTime) {
  if (value == Get()) return false;
  if (fTime != 0) {
    fLerpUpdate = 0;
    fLerpFixed = 0;
    fStart = Get();
    fValue = value;
    fSpeed = LibraryBase::Divide(1, fTime);
    SetEnabled(true);
  } else {
    Set(value);
    onChange.Invoke(Get());
  }
  return true;
}

void FieldOfViewBehaviour::SetCallback(engine::Callback func, engine::Value wParam,
                                       engine::Value lParam) {
  if (!func) return;
  callback.emplace(std::move(func), std::move(wParam), std::move(lParam));
}

bool FieldOfViewBehaviour::Step(bool frameStep) {
  const float t = std::max(fLerpUpdate, fLerpFixed);
  const bool done = t >= 1 || RigFinishesAtOnce(fSpeed);
  Set(fStart + (fValue - fStart) * (done ? 1.0f : RigEaseClamped(t, fPow)));
  const float own = frameStep ? fLerpUpdate : fLerpFixed;
  if (own >= t) onChange.Invoke(Get());
  return done;
}

void FieldOfViewBehaviour::OnUpdate() {
  fLerpUpdate += LibraryBase::GetUnscaleDeltaTime() * fSpeed;
  if (!Step(true)) return;
  Set(fValue);
  if (callback) callback->Call(true);
  SetEnabled(false);
}

void FieldOfViewBehaviour::OnPhysicsStep() {
  fLerpFixed += LibraryBase::GetUnscaleFixedDeltaTime() * fSpeed;
  Step(false);
}
