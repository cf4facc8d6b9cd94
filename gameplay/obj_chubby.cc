/*
 * Plays a short scale wobble on an element, one step per update while the component is enabled, so
 * the enabled flag also means "running". OnStart begins it from scale zero or switches it off; ON
 * restarts it later.
 */
#include "gameplay/obj_chubby.h"

#include <cmath>
#include <numbers>

#include "gameplay/obj_default_scale.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"

namespace sniper {

void objChubby::Fields(engine::FieldVisitor& visit) {
  visit("Scale", Scale);
  visit("Power", Power);
  visit("fSpeed", fSpeed);
  visit("time", time);
  visit("delay", delay);
  visit("AutoStart", AutoStart);
  visit("is3D", is3D);
}

void objChubby::OnCreate() {
  m_gameObject = &GetEntity();
  m_transform = &GetTransform();
  m_image = GetEntity().GetComponent<engine::Image>();
  defaultScale = GetEntity().GetComponent<objDefaultScale>();
  Scale = m_transform->GetLocalScale();
}

void objChubby::OnStart() {
  if (!AutoStart) {
    SetEnabled(false);
    return;
  }
  GetTransform().SetLocalScale({0, 0, 0});
  // The image stays hidden through the delay; the first animated update shows it again.
  if (delay > 0 && m_image) m_image->SetEnabled(false);
}

void objChubby::OnUpdate() {
  const float dt = GetRuntime().GetTime().unscaledDeltaTime;
  if (delay > 0) {
    delay -= dt;
    return;
  }
  engine::Transform& transform = GetTransform();
  // Taken before time advances, so the first step shows the full Power. At fSpeed 1 and 1/60 s
  // frames the phase grows by 0.33 a step, and the tenth step passes pi and sets the exact rest
  // scale.
  const float c = std::cos(time);
  time += dt * fSpeed * 20;
  if (time >= std::numbers::pi_v<float>) {
    transform.SetLocalScale(RestScale());
    time = std::numbers::pi_v<float>;
    SetEnabled(false);
  } else {
    const float w = c * Power;
    transform.SetLocalScale(RestScale() + engine::Vec3(w, w, is3D ? w : 0));
  }
  if (m_image && !m_image->IsEnabled()) m_image->SetEnabled(true);
}

void objChubby::ON(float /*delay*/, bool compulsion) {
  if (IsEnabled() && !compulsion) return;
  // Read only while stopped, since during a run the local scale includes the wobble and would
  // shift the rest size.
  if (!IsEnabled()) Scale = GetTransform().GetLocalScale();
  time = 0;
  SetEnabled(true);
}

void objChubby::funcON(const engine::Value& /*wParam*/, const engine::Value& lParam) {
  const bool* compulsion = lParam.As<bool>();
  ON(0, compulsion != nullptr && *compulsion);
}

bool objChubby::IsAction() const {
  return IsEnabled();
}

bool objChubby::IsActive() const {
  return GetEntity().IsActiveInHierarchy();
}

engine::Transform* objChubby::Transform() {
  return &GetTransform();
}

engine::Entity* objChubby::_Entity() {
  return &GetEntity();
}

engine::Image* objChubby::Image() {
  if (!m_image) m_image = GetEntity().GetComponent<engine::Image>();
  return m_image.Get();
}

engine::Vec3 objChubby::RestScale() const {
  return defaultScale ? defaultScale->GetDefaultScale() : Scale;
}

}  // namespace sniper
