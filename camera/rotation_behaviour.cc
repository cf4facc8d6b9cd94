/*
 * Blends the entity's local rotation from where it stands to a requested one. ON captures both
 * ends and enables the component; OnUpdate advances the progress and, at the end, writes the exact
 * target before switching off.
 */
#include "camera/rotation_behaviour.h"

#include "camera/rig_ease.h"
#include "framework/library.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"

namespace sniper {

void RotationBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("qStart", qStart);
  visit("qEnd", qEnd);
  visit("fLerp", fLerp);
  visit("fSpeed", fSpeed);
  visit("fPow", fPow);
}

void RotationBehaviour::OnStart() {
  if (!requested_) SetEnabled(false);
}

void RotationBehaviour::ON(engine::Quat rotation, float time) {
  engine::Transform* t = Transform();
  if (t == nullptr) return;
  qStart = t->GetLocalRotation();
  qEnd = rotation;
  fLerp = 0;
  // A time of 0.5 gives a speed of 2, so a frame of 0.1 seconds adds 0.2 to the progress.
  fSpeed = LibraryBase::Divide(1, time);
  requested_ = true;
  SetEnabled(true);
}

void RotationBehaviour::OnUpdate() {
  engine::Transform* t = Transform();
  if (t == nullptr) return;
  fLerp += GetRuntime().GetTime().deltaTime * fSpeed;
  if (fLerp >= 1 || RigFinishesAtOnce(fSpeed)) {
    t->SetLocalRotation(qEnd);
    requested_ = false;
    SetEnabled(false);
    return;
  }
  t->SetLocalRotation(engine::Nlerp(qStart, qEnd, RigEaseClamped(fLerp, fPow)));
}

}  // namespace sniper
