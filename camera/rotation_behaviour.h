// RotationBehaviour: an eased turn of its entity's local rotation, used on the
// raw camera to aim; runs every frame on game time and switches itself off at
// the end.
#pragma once

#include "framework/entity_behaviour.h"
#include "platform/core/math.h"

namespace sniper {

class RotationBehaviour : public TransformBehaviour {
 public:
  engine::Quat qStart{1, 0, 0, 0};
  engine::Quat qEnd{1, 0, 0, 0};
  float fLerp = 0;
  float fSpeed = 1;
  float fPow = 2;

  void Fields(engine::FieldVisitor& visit) override;
  // Off before the first frame, unless a turn has already been asked for.
  void OnStart() override;
  void OnUpdate() override;

  // From the current local rotation to `rotation` over `time` seconds (0: the
  // turn ends at the next step).
  void ON(engine::Quat rotation, float time);
  bool IsAction() const { return IsEnabled(); }

 private:
  bool requested_ = false;
};

}  // namespace sniper
