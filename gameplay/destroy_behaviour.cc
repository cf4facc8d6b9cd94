#include "gameplay/destroy_behaviour.h"

#include "framework/library.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/render/particle_system.h"

// By the entities' own active flags: during a copy's creation its descendants
// are not active in the hierarchy yet.
float ParticleDurationOf(const engine::Entity& entity) {
  if (!entity.IsActiveSelf()) return 0;
  if (const auto* particles = entity.GetComponent<engine::ParticleSystem>())
    return particles->Main().duration;
  for (const auto& child : entity.Children())
    if (float d = ParticleDurationOf(*child); d > 0) return d;
  return 0;
}

void DestroyBehaviour::Fields(engine::FieldVisitor& visit) { visit("delay", delay); }

void DestroyBehaviour::OnCreate() {
  if (delay <= 0) delay = ParticleDurationOf(GetEntity());
}

void DestroyBehaviour::OnUpdate() {
  delay -= GetRuntime().GetTime().deltaTime;
  if (delay > 0) return;
  LibraryBase::Destroy(&GetEntity());
  SetEnabled(false);
}
