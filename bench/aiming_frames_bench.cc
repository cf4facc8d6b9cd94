// The aiming frame of app/aiming_frames.h in the native build, printed as the page's
// ?bench=aiming prints it, for bench/web_aiming_bench.mjs to set the two side by side.
#include <iostream>

#include "app/aiming_frames.h"

int main() {
  longshot::AimingFrames frames;
  std::cout << frames.Report() << std::endl;
  return 0;
}
