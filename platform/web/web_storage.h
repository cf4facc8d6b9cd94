// The page's stored files: a folder of the page's file system kept in IndexedDB, read
// back before the game starts and written out after each change. A browser that refuses
// IndexedDB (a private window) leaves the folder in memory for this visit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace engine {

class WebStorage {
 public:
  // Mounts `folder` and reads what the browser kept of it; `ready(persistent)` is called
  // once that is done (false: IndexedDB refused, said once in the log).
  static void Mount(const std::filesystem::path& folder, std::function<void(bool)> ready);
  // Once a frame: writes the folder out when a file in it changed since the last write.
  static void SyncIfChanged();
  // Writes done so far (for tests and logs).
  static uint64_t Writes();
};

}  // namespace engine
