// Registration of the UI toolkit: its component types, and its resource kinds
// (fonts). The program calls both once per runtime.
#pragma once

namespace engine {

class TypeRegistry;
class Runtime;

void RegisterUiComponents(TypeRegistry& types);
// Fonts load from ".ttf", ".otf" and ".ttc" files under the resources.
void RegisterUiResources(Runtime& runtime);

}  // namespace engine
