// DestroyBehaviour: removes its entity after a delay in game seconds; a delay
// of 0 waits for the entity's particle system to finish.
#pragma once

#include "platform/core/component.h"

namespace sniper {

class DestroyBehaviour : public engine::Component {
 public:
  float delay = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnUpdate() override;
};

// The main duration of the first particle system on `entity` or its active
// descendants; 0 without one.
float ParticleDurationOf(const engine::Entity& entity);

}  // namespace sniper
