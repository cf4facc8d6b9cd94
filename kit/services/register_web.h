// The registration of the kit's web data cache and cross-promotion types.
#pragma once

#include "platform/core/registry.h"

namespace kit {

void RegisterWebComponents(engine::TypeRegistry& types);

}  // namespace kit
