// FieldOfViewBehaviour: the camera rig's field-of-view change (the sniper
// scope), on the two real-time clocks of a lens change.
#pragma once

#include "camera/lens_behaviour.h"

namespace sniper {

class FieldOfViewBehaviour : public LensBehaviour {
 public:
  void Fields(engine::FieldVisitor& visit) override;

  // The first camera's field of view (0 without a camera).
  float Get() const override;
  // Every collected camera gets `value`.
  void Set(float value) override;
  // False, doing nothing, when `value` is exactly the current one. A time of 0
  // jumps at once and raises onChange.
  bool ON(float value, float fTime = 1);

 protected:
  // Every camera ends on the target exactly.
  void OnFinish() override { Set(fValue); }
};

}  // namespace sniper
