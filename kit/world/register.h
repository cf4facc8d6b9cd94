// The registration of the kit's world components (chasing camera, probes, goal
// flag) and of the methods content binds to their events.
#pragma once

namespace engine {
class Runtime;
}

namespace kit {

void RegisterKitWorld(engine::Runtime& runtime);

}  // namespace kit
