// Registration of the buttons and the settings view: their component types,
// and each button's click handler as a method content binds to a click event
// ("ButtonRestart.OnClick").
#pragma once

namespace engine {
class TypeRegistry;
class MethodRegistry;
}  // namespace engine

namespace sniper {

void RegisterButtonComponents(engine::TypeRegistry& types);
void RegisterButtonMethods(engine::MethodRegistry& methods);

}  // namespace sniper
