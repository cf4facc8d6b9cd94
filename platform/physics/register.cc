/*
 * Ties each physics component class to a name in the type registry; an animation track picks its
 * component by the registry's name, so changing a string here can break such tracks.
 */
#include "platform/physics/register.h"

#include "platform/core/registry.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace engine {

void RegisterPhysicsComponents(TypeRegistry& types) {
  types.Register<BoxCollider>("BoxCollider");
  types.Register<SphereCollider>("SphereCollider");
  types.Register<CapsuleCollider>("CapsuleCollider");
  types.Register<Rigidbody>("Rigidbody");
  types.Register<CharacterJoint>("CharacterJoint");
}

}  // namespace engine
