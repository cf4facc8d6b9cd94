/*
 * Looks for the video module among the candidate paths, opens the first usable one and hands out
 * its function table. The outcome, good or bad, is worked out once per process and shared by later
 * callers, so a module installed after a failed attempt is not noticed until a restart.
 */
#include "platform/video/backend_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/program_files.h"

namespace engine::video_detail {
namespace {

constexpr const char* kModuleName = "libengine_video_ffmpeg.so";

void WriteLog(int level, const char* line) {
  Log::Write(level > 0 ? LogLevel::Warning : LogLevel::Info, line);
}

struct Loaded {
  const video_backend::Backend* backend = nullptr;
  std::string why;
};

// Each rejected candidate adds its reason to `tried`, joined by "; ", and the search goes on; the
// reasons are reported only if no candidate is accepted.
Loaded Load() {
  Loaded result;
  std::string tried;
  for (const auto& path : ModuleCandidates(kModuleName)) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      tried += (tried.empty() ? "" : "; ") + path.string() + " is not there";
      continue;
    }
    // RTLD_NOW makes unresolved symbols fail here, where dlerror can name them, rather than at a
    // later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* error = dlerror();
      tried += std::string(tried.empty() ? "" : "; ") + (error != nullptr ? error : path.string());
      continue;
    }
    using Entry = const video_backend::Backend* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, "LongshotVideoBackend"));
    const video_backend::Backend* backend = entry != nullptr ? entry() : nullptr;
    // The version is compared before `setLog` is touched, since another version may lay the table
    // out differently.
    if (backend == nullptr || backend->version != video_backend::kVersion) {
      tried += (tried.empty() ? "" : "; ") + path.string() + " is not this engine's video module";
      dlclose(module);
      continue;
    }
    // Kept loaded for the life of the process: FFmpeg's log hook points into it.
    backend->setLog(&WriteLog);
    result.backend = backend;
    return result;
  }
  result.why = "the FFmpeg module " + std::string(kModuleName) + " is not available" +
               (tried.empty() ? "" : " (" + tried + ")");
  Log::Warning("video: " + result.why + ": videos neither play nor record");
  return result;
}

}  // namespace

const video_backend::Backend* VideoBackend(std::string& why) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  // `why` is left untouched on success.
  if (loaded.backend == nullptr) why = loaded.why;
  return loaded.backend;
}

}  // namespace engine::video_detail
