/*
 * Registers the object pool and the sprite atlas manager, each under its own class name.
 */
#include "kit/services/register_pool_atlas.h"

#include "kit/services/object_manager.h"
#include "kit/services/sprite_atlas_manager.h"

namespace kit {

void RegisterPoolAndAtlasComponents(engine::TypeRegistry& types) {
  types.Register<ObjectManager>("ObjectManager");
  types.Register<SpriteAtlasManager>("SpriteAtlasManager");
}

}  // namespace kit
