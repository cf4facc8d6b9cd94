/*
 * Caches entity and transform first, then copies the application root's current pointer.
 */
#include "framework/framework_behaviour.h"

#include "framework/application_behaviour.h"

namespace sniper {

void FrameworkBehaviour::OnCreate() {
  TransformBehaviour::OnCreate();
  app = ApplicationBehaviourBase::This;
}

}  // namespace sniper
