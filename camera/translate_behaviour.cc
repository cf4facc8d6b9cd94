/*
 * Carries the entity along a straight line with eased progress. ON stores both ends and enables
 * the component; OnUpdate then advances, places the entity, raises onTranslate and, at the end,
 * switches off. Current and Place both follow isLocal, so changing it during a move would read the
 * stored ends in the wrong space.
 */
#include "camera/translate_behaviour.h"

#include "camera/rig_ease.h"
#include "framework/library.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"

namespace sniper {

void TranslateBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("vStart", vStart);
  visit("vEnd", vEnd);
  visit("fLerp", fLerp);
  visit("fSpeed", fSpeed);
  visit("fPow", fPow);
  visit("isLocal", isLocal);
  visit("onTranslate", onTranslate);
}

void TranslateBehaviour::OnCreate() {
  TransformBehaviour::OnCreate();
  // The step can run twice (lazily, then by the engine); a move started in
  // between must survive the second run.
  if (switchedOff_) return;
  switchedOff_ = true;
  SetEnabled(false);
}

void TranslateBehaviour::ON(engine::Vec3 position, float time, float pow) {
  vStart = Current();
  vEnd = position;
  fLerp = 0;
  if (time >= 0) fSpeed = LibraryBase::Divide(1, time);
  if (pow > 0) fPow = pow;
  SetEnabled(true);
}

void TranslateBehaviour::OnUpdate() {
  fLerp += GetRuntime().GetTime().deltaTime * fSpeed;
  const bool done = fLerp >= 1 || RigFinishesAtOnce(fSpeed);
  // Halfway through with a power of 2 the ease is sin(0.25 × π/2), about 0.38, so a move from x =
  // 0 to x = 10 stands near 3.8.
  Place(done ? vEnd : vStart + (vEnd - vStart) * RigEaseClamped(fLerp, fPow));
  onTranslate.Invoke(engine::Vec3(0));
  if (done) SetEnabled(false);
}

engine::Vec3 TranslateBehaviour::Current() {
  engine::Transform* t = Transform();
  if (t == nullptr) return {};
  return isLocal ? t->GetLocalPosition() : t->GetPosition();
}

void TranslateBehaviour::Place(engine::Vec3 position) {
  engine::Transform* t = Transform();
  if (t == nullptr) return;
  if (isLocal)
    t->SetLocalPosition(position);
  else
    t->SetPosition(position);
}

}  // namespace sniper
