// Registers the physics component types (colliders, rigid body, character joint)
// under their class names, for content files and add-by-name.
#pragma once

namespace engine {

class TypeRegistry;

void RegisterPhysicsComponents(TypeRegistry& types);

}  // namespace engine
