// VibrateBehaviour: the camera rig's shake. ON shakes the entity around its
// rest local position with an amplitude that decays every frame; at the end
// the entity is back at rest and the completion callback runs once.
#pragma once

#include "framework/entity_behaviour.h"
#include "framework/tag_callback.h"
#include "platform/core/callback.h"
#include "platform/core/math.h"
#include "platform/core/value.h"

namespace sniper {

class VibrateBehaviour : public TransformBehaviour {
 public:
  // The rest local position.
  engine::Vec3 vPos{0, 0, 0};
  // The current amplitude in local units.
  float value = 0;
  tagCallback Callback;

  void Fields(engine::FieldVisitor& visit) override;
  // The base step, then off until ON.
  void OnCreate() override;
  void OnUpdate() override;
  // The caches as they are, without running the creation step.
  engine::Transform* Transform() override { return m_transform.Get(); }
  engine::Entity* _Entity() override { return m_entity.Get(); }

  // A value of 0 or less does nothing. A shake already running keeps its rest position.
  void ON(float value = 0.25f);
  // Back to the rest position (only when a shake is running: an idle shake has
  // no rest position to go back to), then the callback once, then off.
  void OFF();
  // An empty `func` keeps the previous callback.
  void CallBack(engine::Callback func, engine::Value wParam = {}, engine::Value lParam = {});
  bool IsAction() const { return IsEnabled(); }

 private:
  bool switchedOff_ = false;
};

}  // namespace sniper
