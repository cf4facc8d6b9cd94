/*
 * Makes the play root and loader available to the registry under their string names.
 */
#include "spine/register.h"

#include "spine/loader.h"
#include "spine/play_behaviour.h"

void RegisterSpineComponents(engine::TypeRegistry& types) {
  types.Register<PlayBehaviour>("PlayBehaviour");
  types.Register<Loader>("Loader");
}
