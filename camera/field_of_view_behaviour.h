// FieldOfViewBehaviour: the camera rig's field-of-view change (the sniper
// scope). It steps on two real-time clocks, every frame and every physics
// step, takes the further one, so its speed does not depend on the time scale,
// and switches itself off at the end.
#pragma once

#include <optional>
#include <vector>

#include "framework/tag_callback.h"
#include "platform/core/callback.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace engine {
class Camera;
}

class FieldOfViewBehaviour : public engine::Component {
 public:
  // Every engine camera on the entity and its active descendants.
  std::vector<engine::Ref<engine::Camera>> Cameras;
  float fStart = 0;
  // The target, in degrees.
  float fValue = 0;
  float fLerpUpdate = 0;
  float fLerpFixed = 0;
  float fSpeed = 1;
  float fPow = 2;
  engine::Event<float> onChange;
  // The completion callback record, once one has been set.
  std::optional<tagCallback> callback;

  void Fields(engine::FieldVisitor& visit) override;
  // Collects the cameras, then off until ON.
  void OnCreate() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;

  // The first camera's field of view (0 without a camera).
  float Get() const;
  void Set(float value);
  // False, doing nothing, when `value` is exactly the current one. A time of 0
  // jumps at once and raises onChange.
  bool ON(float value, float fTime = 1);
  // With a function: a new record holding it replaces the callback. With none: nothing.
  void SetCallback(engine::Callback func, engine::Value wParam = {}, engine::Value lParam = {});
  bool IsAction() const { return IsEnabled(); }
  std::vector<engine::Ref<engine::Camera>>& GetList() { return Cameras; }

 private:
  // Applies the eased value; answers whether the progress has reached the end.
  bool Step(bool frameStep);
  bool collected_ = false;
};
