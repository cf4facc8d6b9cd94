// The registration of the resolution adapters, the staggered grid and the
// virtual joystick with a world's registry.
#pragma once

#include "platform/core/registry.h"

void RegisterResolutionAndJoystickComponents(engine::TypeRegistry& types);
