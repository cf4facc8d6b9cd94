// The registration of the framework's component types with a world's registry.
#pragma once

#include "platform/core/registry.h"

void RegisterFrameworkComponents(engine::TypeRegistry& types);
