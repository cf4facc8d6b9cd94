// longshot: the game in a window, or headless for tests, bots and CI. Built
// twice: longshot-window carries the window backend; longshot runs headless
// without loading it and hands a window run over to longshot-window.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#if LONGSHOT_WINDOW
#include "app/window_runner.h"
#endif

// Answers 2 when the command line is refused or no window can be had; otherwise the chosen mode's
// own status. Settings are dumped before types are listed, so with both switches only the settings
// are printed.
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
  // These notes go to standard error, so the output of --dump-settings or --list-types stays free
  // of them.
  for (const auto& line : options->unused) std::cerr << "longshot: " << line << "\n";
  if (options->dumpSettings) return longshot::DumpSettings(*options);
  if (options->listTypes) return longshot::ListTypes(*options);
  if (!options->headless) {
#if LONGSHOT_WINDOW
    return longshot::RunWindow(*options);
#elif defined(LONGSHOT_WINDOW_PROGRAM)
    std::error_code ec;
    // The link names the running file itself, even when the program was found through PATH; if it
    // cannot be read, the folder in argv[0] serves.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path player =
        (ec ? std::filesystem::path(argv[0]).parent_path() : self.parent_path()) /
        LONGSHOT_WINDOW_PROGRAM;
    std::string program = player.string();
    std::vector<char*> passed{program.data()};
    for (int i = 1; i < argc; ++i) passed.push_back(argv[i]);
    // execv finds the end of the arguments by this null pointer.
    passed.push_back(nullptr);
    execv(program.c_str(), passed.data());
    // Reached only when execv failed, since on success it does not return.
    std::cerr << "longshot: cannot start the window program " << program << ": "
              << std::strerror(errno) << "; run it with --headless\n";
    return 2;
#else
    std::cerr << "longshot: this build has no window backend; run it with --headless\n";
    return 2;
#endif
  }
  return longshot::RunHeadless(*options);
}
