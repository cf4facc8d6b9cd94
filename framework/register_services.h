// Registration of the framework's time, phase and sound component types.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace sniper {

void RegisterFrameworkServices(engine::TypeRegistry& types);

}  // namespace sniper
