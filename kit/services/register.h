// The registration of every kit component type with a world's registry.
#pragma once

#include "platform/core/registry.h"

namespace kit {

void RegisterKitComponents(engine::TypeRegistry& types);

}  // namespace kit
