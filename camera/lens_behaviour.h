// LensBehaviour: what the field-of-view and distance changes share. Both step
// on two real-time clocks, every frame and every physics step, take the
// further one, so their speed does not depend on the time scale, and switch
// themselves off at the end.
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

namespace sniper {

class LensBehaviour : public engine::Component {
 public:
  // Every engine camera on the entity and its active descendants.
  std::vector<engine::Ref<engine::Camera>> Cameras;
  float fStart = 0;
  // The target value.
  float fValue = 0;
  float fLerpUpdate = 0;
  float fLerpFixed = 0;
  float fSpeed = 1;
  float fPow = 2;
  engine::Event<float> onChange;
  // The completion callback record, once one has been set.
  std::optional<tagCallback> callback;

  // Collects the cameras, then off until ON.
  void OnCreate() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;

  virtual float Get() const = 0;
  virtual void Set(float value) = 0;
  // With a function: a new record holding it replaces the callback. With none: nothing.
  void SetCallback(engine::Callback func, engine::Value wParam = {}, engine::Value lParam = {});
  bool IsAction() const { return IsEnabled(); }
  std::vector<engine::Ref<engine::Camera>>& GetList() { return Cameras; }

 protected:
  LensBehaviour() = default;
  // The progress fields, in their authored order.
  void LensFields(engine::FieldVisitor& visit);
  // Starts a change from the current value to `value` (speed and power as set),
  // or, with `jump`, sets it at once and raises onChange.
  void Begin(float value, bool jump);
  virtual void OnCamerasCollected() {}
  // The frame step that reached the end, before the callback runs.
  virtual void OnFinish() {}

 private:
  // Applies the eased value; answers whether the progress has reached the end.
  bool Step(bool frameStep);
  bool collected_ = false;
};

}  // namespace sniper
