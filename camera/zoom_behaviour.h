// ZoomBehaviour: the camera rig's distance change. It moves the raw camera
// along its local z axis (distance = minus the local z), on the two real-time
// clocks of a lens change; the last eased distance stays at the end.
#pragma once

#include "camera/lens_behaviour.h"
#include "platform/core/transform.h"

namespace sniper {

class ZoomBehaviour : public LensBehaviour {
 public:
  // The transform of the first camera found.
  engine::Ref<engine::Transform> rawcamera_transform;
  // The distance at the first frame.
  float fDefault = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnStart() override;

  // Minus the local z of the raw camera (0 without one).
  float Get() const override;
  // The raw camera's local position becomes (x, y, -value).
  void Set(float value) override;
  // False when `value` is the current distance. A time of 0 jumps at once and
  // raises onChange; a time above 0 sets the duration and a `pow` above 0 the
  // power, otherwise the previous ones stay.
  bool ON(float value, float time = -1, float pow = 0);
  float GetDefault() const { return fDefault; }

 protected:
  void OnCamerasCollected() override;
};

}  // namespace sniper
