// ZoomBehaviour: the camera rig's distance change. It moves the raw camera
// along its local z axis (distance = minus the local z), on the same two
// real-time clocks as the field-of-view change, and switches itself off at the end.
#pragma once

#include <optional>
#include <vector>

#include "framework/tag_callback.h"
#include "platform/core/callback.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/value.h"

namespace engine {
class Camera;
}

class ZoomBehaviour : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Camera>> Cameras;
  // The transform of the first camera found.
  engine::Ref<engine::Transform> rawcamera_transform;
  float fStart = 0;
  // The target distance in front of the parent.
  float fValue = 0;
  float fLerpUpdate = 0;
  float fLerpFixed = 0;
  float fSpeed = 1;
  float fPow = 2;
  // The distance at the first frame.
  float fDefault = 0;
  engine::Event<float> onChange;
  std::optional<tagCallback> callback;

  void Fields(engine::FieldVisitor& visit) override;
  // Collects the cameras, then off until ON.
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;

  // Minus the local z of the raw camera (0 without one).
  float Get() const;
  // The raw camera's local position becomes (x, y, -value).
  void Set(float value);
  // False when `value` is the current distance. A time of 0 jumps at once and
  // raises onChange; a time above 0 sets the duration and a `pow` above 0 the
  // power, otherwise the previous ones stay.
  bool ON(float value, float time = -1, float pow = 0);
  void SetCallback(engine::Callback func, engine::Value wParam = {}, engine::Value lParam = {});
  bool IsAction() const { return IsEnabled(); }
  std::vector<engine::Ref<engine::Camera>>& GetList() { return Cameras; }
  float GetDefault() const { return fDefault; }

 private:
  bool Step(bool frameStep);
  bool collected_ = false;
};
