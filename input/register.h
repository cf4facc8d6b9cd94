// The registration of the touch-input component types and of the methods
// content can bind to UI events ("DragBehaviour.OnDown").
#pragma once

#include "platform/core/registry.h"

namespace sniper {

void RegisterInputComponents(engine::TypeRegistry& types);
void RegisterInputMethods(engine::MethodRegistry& methods);

}  // namespace sniper
