// The registration of the spine's component types (play root, loader) with a world's registry.
#pragma once

#include "platform/core/registry.h"

namespace sniper {

void RegisterSpineComponents(engine::TypeRegistry& types);

}  // namespace sniper
