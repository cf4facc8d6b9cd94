// The gameplay library's component types and the methods content binds.
#pragma once

namespace engine {
class TypeRegistry;
class MethodRegistry;
}  // namespace engine

namespace sniper {

void RegisterGameplayComponents(engine::TypeRegistry& types);
void RegisterGameplayMethods(engine::MethodRegistry& methods);

}  // namespace sniper
