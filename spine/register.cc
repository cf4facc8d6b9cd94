/*
 * Gives the play root and the loader the names the registry knows them by.
 */
#include "spine/register.h"

#include "spine/loader.h"
#include "spine/play_behaviour.h"

namespace sniper {

void RegisterSpineComponents(engine::TypeRegistry& types) {
  types.Register<PlayBehaviour>("PlayBehaviour");
  types.Register<Loader>("Loader");
}

}  // namespace sniper
