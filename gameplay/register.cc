#include "gameplay/register.h"

#include "gameplay/enable_behaviour.h"
#include "platform/core/registry.h"

void RegisterGameplayComponents(engine::TypeRegistry& types) {
  types.Register<EnableBehaviour>("EnableBehaviour");
}
