/*
 * Sets the entity at a random offset from its rest position every frame and shrinks the range
 * until it is negligible, when OnUpdate itself calls OFF.
 */
#include "camera/vibrate_behaviour.h"

#include <algorithm>

#include "framework/library.h"
#include "platform/core/fields.h"

namespace sniper {

void VibrateBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("vPos", vPos);
  visit("value", value);
}

void VibrateBehaviour::OnCreate() {
  TransformBehaviour::OnCreate();
  if (switchedOff_) return;
  switchedOff_ = true;
  SetEnabled(false);
}

void VibrateBehaviour::ON(float amplitude) {
  if (amplitude <= 0) return;
  engine::Transform* t = Transform();
  if (t == nullptr) return;
  // During a shake the entity stands displaced; storing that spot as its rest would let it drift
  // with every new call.
  if (!IsEnabled()) vPos = t->GetLocalPosition();
  value = amplitude;
  SetEnabled(true);
}

void VibrateBehaviour::OFF() {
  if (IsEnabled())
    if (engine::Transform* t = Transform()) t->SetLocalPosition(vPos);
  Callback.Call(true);
  SetEnabled(false);
}

void VibrateBehaviour::CallBack(engine::Callback func, engine::Value wParam, engine::Value lParam) {
  Callback.Set(std::move(func), std::move(wParam), std::move(lParam));
}

void VibrateBehaviour::OnUpdate() {
  engine::Transform* t = Transform();
  if (t == nullptr) return;
  const float x = LibraryBase::Random(-value, value);
  const float y = LibraryBase::Random(-value, value);
  const float z = LibraryBase::Random(-value, value);
  t->SetLocalPosition(vPos + engine::Vec3(x, y, z));
  // A frame of 0.02 seconds gives a factor of 0.997, taking 0.25 to 0.24925. The cap keeps one
  // long frame from cutting the amplitude below 0.853 of itself.
  value *= 1 - 0.15f * std::min(0.98f, LibraryBase::DeltaTime());
  if (value <= 0.000001f) OFF();
}

}  // namespace sniper
