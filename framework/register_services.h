// Registration of the framework's time, phase and sound component types.
#pragma once

namespace engine {
class TypeRegistry;
}

void RegisterFrameworkServices(engine::TypeRegistry& types);
