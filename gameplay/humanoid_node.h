// Bone markers of a target figure: the hips and the head, read for aiming at and
// framing a target.
#pragma once

#include "framework/entity_behaviour.h"
#include "platform/core/math.h"

namespace sniper {

class HumanoidNode : public TransformBehaviour {
 public:
  // World position of the marked bone.
  engine::Vec3 GetPosition();
};

class HumanoidHips : public HumanoidNode {};

class HumanoidHead : public HumanoidNode {};

}  // namespace sniper
