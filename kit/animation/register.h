// Registration of the kit's animation component types by name, for content, and
// of the methods content binds to event lists ("UIAnimationReverser.StartAnimation").
#pragma once

namespace engine {
class TypeRegistry;
class MethodRegistry;
}  // namespace engine

namespace kit {

void RegisterAnimationComponents(engine::TypeRegistry& types, engine::MethodRegistry& methods);

}  // namespace kit
