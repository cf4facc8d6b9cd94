// InactiveBehaviour: deactivates its entity after a delay in game seconds; a
// delay of 0 waits for the entity's particle system to finish.
#pragma once

#include "platform/core/component.h"

namespace sniper {

class InactiveBehaviour : public engine::Component {
 public:
  float delay = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  float initialDelay_ = 0;
  bool deactivated_ = false;
};

}  // namespace sniper
