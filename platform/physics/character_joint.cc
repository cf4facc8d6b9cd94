/*
 * Joins the physics world on enable and leaves it on disable or destruction. The world sets and
 * clears world_, so a joint that has not joined, or has already left, has nothing to undo.
 */
#include "platform/physics/character_joint.h"

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
  if (world_) world_->Remove(*this);
}

void CharacterJoint::OnEnable() {
  GetRuntime().Service<PhysicsWorld>().Add(*this);
}

void CharacterJoint::OnDisable() {
  if (world_) world_->Remove(*this);
}

bool CharacterJoint::IsFormed() const {
  // While the joint is outside a world there is none to ask, and the answer is false.
  return world_ && world_->IsFormed(*this);
}

void CharacterJoint::Fields(FieldVisitor& visit) {
  visit("connectedBody", connectedBody);
  visit("anchor", anchor);
  visit("axis", axis);
  visit("swingAxis", swingAxis);
  visit("lowTwistLimit", lowTwistLimit);
  visit("highTwistLimit", highTwistLimit);
  visit("swing1Limit", swing1Limit);
  visit("swing2Limit", swing2Limit);
}

}  // namespace engine
