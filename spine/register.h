// The registration of the spine's component types (play root, loader) with a world's registry.
#pragma once

#include "platform/core/registry.h"

void RegisterSpineComponents(engine::TypeRegistry& types);
