// The registration of the camera rig's component types.
#pragma once

#include "platform/core/registry.h"

namespace sniper {

void RegisterCameraComponents(engine::TypeRegistry& types);

}  // namespace sniper
