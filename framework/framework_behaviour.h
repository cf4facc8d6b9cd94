// FrameworkBehaviour: the base of game components that know the application
// root (copied from the root's static `This` in the creation step).
#pragma once

#include "framework/entity_behaviour.h"

namespace sniper {

class ApplicationBehaviour;

class FrameworkBehaviour : public TransformBehaviour {
 public:
  void OnCreate() override;

  // Empty for a component created before the root.
  engine::Ref<ApplicationBehaviour> app;

 protected:
  FrameworkBehaviour() = default;
};

}  // namespace sniper
