// Registration of the template layer's component types.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace tmpl {

void RegisterSdkHookComponents(engine::TypeRegistry& types);

}  // namespace tmpl
