// The engine's own component types and asset kinds, registered into every
// world when it is made.
#pragma once

namespace engine {

class Runtime;

void RegisterEngineComponents(Runtime& runtime);

}  // namespace engine
