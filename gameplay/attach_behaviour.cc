/*
 * Takes the world offset once at start and sets the position from it at each late update. A target
 * assigned later is followed with vAdd as it stands, zero by default.
 */
#include "gameplay/attach_behaviour.h"

#include "platform/core/fields.h"

namespace sniper {

void AttachBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("target", target);
}

void AttachBehaviour::OnStart() {
  if (target) vAdd = Transform()->GetPosition() - target->GetPosition();
}

void AttachBehaviour::OnLateUpdate() {
  if (target) Transform()->SetPosition(target->GetPosition() + vAdd);
}

}  // namespace sniper
