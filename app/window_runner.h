// The window mode of longshot: the game in an SDL window on the steady clock,
// drawn with OpenGL ES, with sound, paced to the target frame rate.
#pragma once

#include <string>

#include "app/options.h"

namespace longshot {

// Runs until the window closes, a quit request, --max-seconds or --stages;
// answers the exit status (1 when no window or GL context can be made).
int RunWindow(const Options& options);

// The file name of the --screenshot-at capture at game time `time`: "frame-1.png", "frame-2.5.png".
std::string ScreenshotName(double time);

}  // namespace longshot
