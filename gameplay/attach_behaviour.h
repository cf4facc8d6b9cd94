// AttachBehaviour: keeps its entity at a fixed offset from a target, following
// the target's movement but not its rotation.
#pragma once

#include "framework/entity_behaviour.h"
#include "platform/core/math.h"

namespace sniper {

class AttachBehaviour : public TransformBehaviour {
 public:
  engine::Ref<engine::Transform> target;
  // Own world position minus the target's, taken before the first frame.
  engine::Vec3 vAdd{0, 0, 0};

  void Fields(engine::FieldVisitor& visit) override;
  void OnStart() override;
  void OnLateUpdate() override;
};

}  // namespace sniper
