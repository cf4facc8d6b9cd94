// The registration of the framework's component types with a world's registry.
#pragma once

#include "platform/core/registry.h"

namespace sniper {

void RegisterFrameworkComponents(engine::TypeRegistry& types);

}  // namespace sniper
