/*
 * Caches entity and transform first, then copies the application root's pointer.
 */
#include "framework/framework_behaviour.h"

#include "framework/application_behaviour.h"

void FrameworkBehaviour::OnCreate() {
  TransformBehaviour::OnCreate();
  app = ApplicationBehaviourBase::This;
}
