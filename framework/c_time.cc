#include "framework/c_time.h"

#include <algorithm>
#include <cmath>

#include "framework/library.h"
#include "platform/core/runtime.h"

namespace sniper {

void CTime::Fields(engine::FieldVisitor& visit) {
  FrameworkBehaviour::Fields(visit);
  visit("fStart", fStart);
  visit("fEnd", fEnd);
  visit("fLerp", fLerp);
  visit("fSpeed", fSpeed);
  visit("fPow", fPow);
}

void CTime::OnStart() {
  // A request made before the first frame keeps its transition running.
  if (!inTransition_) SetEnabled(false);
}

void CTime::OnUpdate() {
  engine::Time& time = GetRuntime().GetTime();
  // A zero speed (a duration of 0) would never arrive; it means at once.
  fLerp = fSpeed > 0 ? fLerp + time.deltaTime * fSpeed : 1;
  // Clamped so that an overshooting last frame still lands on the target: past 1
  // the sine would fall again.
  const float t = std::clamp(fLerp, 0.0f, 1.0f);
  const float k = std::clamp(std::sin(std::pow(t, fPow) * 3.1415927f / 2), 0.0f, 1.0f);
  time.timeScale = fStart + (fEnd - fStart) * k;
  if (fLerp >= 1) {
    inTransition_ = false;
    SetEnabled(false);
  }
}

void CTime::ON(const engine::Value& instance, float value, float time) {
  if (instance.IsEmpty() || IsListed(instance)) return;
  fSpeed = LibraryBase::Divide(1, time);
  StartTransition(value);
  Instances.push_back(instance);
}

void CTime::OFF(const engine::Value& instance) {
  if (instance.IsEmpty()) return;
  auto it = std::find_if(Instances.begin(), Instances.end(),
                         [&](const engine::Value& v) { return v.SameAs(instance); });
  if (it != Instances.end()) Instances.erase(it);
  if (Instances.empty()) StartTransition(1);
}

void CTime::funcOFF(const engine::Value& wParam, const engine::Value&) {
  if (wParam.IsEmpty()) return;
  OFF(wParam);
}

void CTime::Reset() {
  Instances.clear();
  GetRuntime().GetTime().timeScale = 1;
  // A transition left running would pull the scale away from 1 again with no
  // requester left to release it.
  inTransition_ = false;
  SetEnabled(false);
}

float CTime::Get() const {
  return GetRuntime().GetTime().timeScale;
}

void CTime::StartTransition(float to) {
  fStart = Get();
  fEnd = to;
  fLerp = 0;
  inTransition_ = true;
  SetEnabled(true);
}

bool CTime::IsListed(const engine::Value& instance) const {
  return std::any_of(Instances.begin(), Instances.end(),
                     [&](const engine::Value& v) { return v.SameAs(instance); });
}

}  // namespace sniper
