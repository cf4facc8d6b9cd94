// The registration of the resolution adapters, the staggered grid and the
// virtual joystick with a world's registry.
#pragma once

#include "platform/core/registry.h"

namespace kit {

void RegisterResolutionAndJoystickComponents(engine::TypeRegistry& types);

}  // namespace kit
