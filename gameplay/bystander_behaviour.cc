/*
 * Keeps the Bystanders list in step with the components' creation and destruction, and turns a
 * struck entity into the bystander on it or on an ancestor. Hit clears isLife before the fall, so
 * later hits do nothing.
 */
#include "gameplay/bystander_behaviour.h"

#include <algorithm>

#include "gameplay/human_behaviour.h"
#include "platform/core/entity.h"

namespace sniper {

BystanderBehaviour* BystanderBehaviour::Of(engine::Entity* struck) {
  return struck != nullptr ? struck->GetComponentInParent<BystanderBehaviour>() : nullptr;
}

void BystanderBehaviour::Hit() {
  if (!isLife) return;
  isLife = false;
  FallFigure(GetEntity());
}

void BystanderBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("isLife", isLife);
}

void BystanderBehaviour::OnCreate() {
  TransformBehaviour::OnCreate();
  // Guards against a duplicate list entry should OnCreate run again.
  if (!registered_) {
    registered_ = true;
    Bystanders.push_back(this);
  }
}

void BystanderBehaviour::OnDestroy() {
  std::erase_if(Bystanders, [this](const engine::Ref<BystanderBehaviour>& b) { return b == this; });
}

}  // namespace sniper
