// The registration of the common UI, the screens, the rate-app flow and the app
// lifecycle and publisher managers with a world's registry.
#pragma once

#include "platform/core/registry.h"

namespace kit {

void RegisterCommonUiComponents(engine::TypeRegistry& types);

}  // namespace kit
