// The headless runner: the real game on a fixed 60-frames-per-second clock,
// with no window and no audio device.
#pragma once

#include "app/options.h"

namespace engine {
class Runtime;
}

namespace longshot {

// Registers every component type, method and resource kind of the program.
void RegisterEverything(engine::Runtime& runtime);

// Runs until --max-seconds of game time, a quit request, or --stages; answers the exit status.
int RunHeadless(const Options& options);

// Prints every stored setting as key<TAB>type<TAB>value, sorted by key.
int DumpSettings(const Options& options);

}  // namespace longshot
