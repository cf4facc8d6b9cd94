#include "gameplay/inactive_behaviour.h"

#include "framework/library.h"
#include "gameplay/destroy_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"

namespace sniper {

void InactiveBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("delay", delay);
}

void InactiveBehaviour::OnCreate() {
  if (delay <= 0) delay = ParticleDurationOf(GetEntity());
  initialDelay_ = delay;
}

void InactiveBehaviour::OnEnable() {
  // An entity shown again (a pooled effect) gets its whole delay once more
  // instead of vanishing at its first frame.
  if (deactivated_) delay = initialDelay_;
  deactivated_ = false;
}

void InactiveBehaviour::OnUpdate() {
  delay -= GetRuntime().GetTime().deltaTime;
  if (delay > 0) return;
  deactivated_ = true;
  LibraryBase::Inactive(&GetEntity());
}

}  // namespace sniper
