// The registration of the object pool and the sprite atlas manager with a world's
// component registry.
#pragma once

#include "platform/core/registry.h"

namespace kit {

void RegisterPoolAndAtlasComponents(engine::TypeRegistry& types);

}  // namespace kit
