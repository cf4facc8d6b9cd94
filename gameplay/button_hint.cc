#include "gameplay/button_hint.h"

#include "gameplay/human_behaviour.h"
#include "platform/core/entity.h"

namespace sniper {

bool ButtonHint::ONCLICK() {
  // Outline may change the list (a target leaving it), so walk a copy.
  const auto humans = HumanBehaviour::Humans;
  for (const auto& human : humans) {
    if (!human || !human->GetEntity().IsActiveInHierarchy() || !human->IsLife()) continue;
    human->Outline(true);
  }
  return true;
}

}  // namespace sniper
