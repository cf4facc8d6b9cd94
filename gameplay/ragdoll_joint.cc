/*
 * Settles which other joint a bone hangs from: a link already set wins, then the ancestors are
 * searched, then the descendants.
 */
#include "gameplay/ragdoll_joint.h"

#include "platform/core/fields.h"

namespace sniper {

void RagdollJoint::Fields(engine::FieldVisitor& visit) {
  visit("m_connect", m_connect);
}

void RagdollJoint::OnCreate() {
  TransformBehaviour::OnCreate();
  if (m_connect) return;
  // Starts at the entity itself, so another joint there wins over one further up.
  for (engine::Entity* e = &GetEntity(); e != nullptr; e = e->GetParent()) {
    std::vector<RagdollJoint*> joints;
    e->GetComponents(joints);
    for (RagdollJoint* j : joints)
      if (j != this) {
        m_connect = j;
        return;
      }
  }
  for (RagdollJoint* j : GetEntity().GetComponentsInChildren<RagdollJoint>())
    if (j != this) {
      m_connect = j;
      return;
    }
}

}  // namespace sniper
