/*
 * Registers the player-name component under its class name in the registry it is given.
 */
#include "kit/services/register_names_ads.h"

#include "kit/services/io_game_manager.h"
#include "platform/core/registry.h"

namespace kit {

void RegisterNamesAndAdsComponents(engine::TypeRegistry& types) {
  types.Register<IoGameManager>("IoGameManager");
}

}  // namespace kit
