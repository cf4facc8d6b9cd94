#include "platform/core/program_files.h"

#include <system_error>

namespace engine {
namespace {

// The installed tree's folders, relative to its prefix (CMakeLists.txt installs there).
constexpr const char* kInstalledContent = "share/longshot/content";
constexpr const char* kInstalledModules = "lib/longshot";

}  // namespace

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !self.is_absolute()) return {};
  return self.parent_path();
}

std::filesystem::path DefaultContentDir() {
#ifdef __EMSCRIPTEN__
  // The page's own file system, where the build preloads the content.
  return "/content";
#else
  const std::filesystem::path folder = ProgramFolder();
  if (!folder.empty()) {
    for (const auto& candidate : {folder.parent_path() / kInstalledContent, folder / "content"}) {
      std::error_code ec;
      if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
  }
  return "content";
#endif
}

std::vector<std::filesystem::path> ModuleCandidates(std::string_view file) {
  std::vector<std::filesystem::path> paths;
  const std::filesystem::path folder = ProgramFolder();
  if (folder.empty()) return paths;
  paths.push_back(folder / file);
  paths.push_back(folder.parent_path() / kInstalledModules / file);
  return paths;
}

}  // namespace engine
