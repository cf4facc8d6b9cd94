// RagdollJoint: marks a bone of a target figure that becomes a physics joint on
// death, and names the bone it hangs from.
#pragma once

#include "framework/entity_behaviour.h"
#include "platform/core/object.h"

namespace sniper {

class RagdollJoint : public TransformBehaviour {
 public:
  // Set in the scene, or found when created: the nearest other joint among the
  // entity and its ancestors, else the first other one among its descendants.
  engine::Ref<RagdollJoint> m_connect;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
};

}  // namespace sniper
