// Registration of the template layer's component types.
#pragma once

namespace engine {
class TypeRegistry;
}

void RegisterSdkHookComponents(engine::TypeRegistry& types);
