// Registration of the small scene behaviours content puts on its entities.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace sniper {

void RegisterSceneUtilityComponents(engine::TypeRegistry& types);

}  // namespace sniper
