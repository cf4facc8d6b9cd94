// The registration of the object pool and the sprite atlas manager with a world's
// component registry.
#pragma once

#include "platform/core/registry.h"

void RegisterPoolAndAtlasComponents(engine::TypeRegistry& types);
