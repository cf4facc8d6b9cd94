// The gameplay library's component types.
#pragma once

namespace engine {
class TypeRegistry;
}

void RegisterGameplayComponents(engine::TypeRegistry& types);
