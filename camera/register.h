// The registration of the camera rig's component types.
#pragma once

#include "platform/core/registry.h"

void RegisterCameraComponents(engine::TypeRegistry& types);
