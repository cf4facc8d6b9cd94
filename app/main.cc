// longshot: the game in a window, or headless for tests, bots and CI.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#if LONGSHOT_WINDOW
#include "app/window_runner.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = longshot::ParseOptions(args, error);
  if (!options) {
    std::cerr << "longshot: " << error << "\n" << longshot::Usage();
    return 2;
  }
  if (options->help) {
    std::cout << longshot::Usage();
    return 0;
  }
  for (const auto& line : options->unused) std::cerr << "longshot: " << line << "\n";
  if (options->dumpSettings) return longshot::DumpSettings(*options);
  if (!options->headless) {
#if LONGSHOT_WINDOW
    return longshot::RunWindow(*options);
#else
    std::cerr << "longshot: this build has no window backend; run it with --headless\n";
    return 2;
#endif
  }
  return longshot::RunHeadless(*options);
}
