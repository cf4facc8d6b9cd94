// Registration of the video player's component type; the program calls it once per runtime.
#pragma once

namespace engine {

class TypeRegistry;

void RegisterVideoComponents(TypeRegistry& types);

}  // namespace engine
