// Registration of the sound manager's component types by name, for content.
#pragma once

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace kit {

void RegisterSoundManagerComponents(engine::TypeRegistry& types);

}  // namespace kit
