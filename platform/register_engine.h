// The engine's own component types and asset kinds. The world itself knows
// none of the areas above it, so programs and test fixtures register them into
// each world they make, right after making it.
#pragma once

namespace engine {

class Runtime;

void RegisterEngineComponents(Runtime& runtime);

}  // namespace engine
