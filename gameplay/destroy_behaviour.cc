/*
 * Counts `delay` down by game time and asks for the entity's removal once nothing is left.
 * Creation replaces a delay of zero or less with a particle duration.
 */
#include "gameplay/destroy_behaviour.h"

#include "framework/library.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/render/particle_system.h"

namespace sniper {

// The first particle system below with a duration.
float ParticleDurationOf(const engine::Entity& entity) {
  for (const auto* particles : entity.GetComponentsInChildren<engine::ParticleSystem>())
    if (float d = particles->Main().duration; d > 0) return d;
  return 0;
}

void DestroyBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("delay", delay);
}

void DestroyBehaviour::OnCreate() {
  // Without such a duration the delay stays 0 and the first update removes the entity.
  if (delay <= 0) delay = ParticleDurationOf(GetEntity());
}

void DestroyBehaviour::OnUpdate() {
  delay -= GetRuntime().GetTime().deltaTime;
  if (delay > 0) return;
  LibraryBase::Destroy(&GetEntity());
  // Keeps a later update from asking for the removal again.
  SetEnabled(false);
}

}  // namespace sniper
