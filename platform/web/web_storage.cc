/*
 * Keeps one folder of the in-memory file system in step with IndexedDB. Mount starts an
 * asynchronous read whose end arrives in engine_web_storage_ready; after that SyncIfChanged
 * compares signatures and starts a write, whose end arrives in engine_web_storage_written. The
 * single State from Get links these calls, and its syncing flag keeps writes from overlapping.
 */
#include "platform/web/web_storage.h"

#include <emscripten.h>

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "platform/core/log.h"

namespace engine {
namespace {

struct State {
  std::filesystem::path folder;
  std::function<void(bool)> ready;
  bool mounted = false;
  bool persistent = false;
  bool syncing = false;
  bool again = false;
  uint64_t seen = 0;
  uint64_t writes = 0;
};

State& Get() {
  static State state;
  return state;
}

EM_JS(void, MountIdbfs, (const char* folder), {
  var path = UTF8ToString(folder);
  try {
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    Module._engine_web_storage_ready(0, 0);
    return;
  }
  FS.syncfs(
      true, function(err) { Module._engine_web_storage_ready(1, err ? 0 : 1); });
});

EM_JS(void, WriteIdbfs, (), {
  FS.syncfs(
      false, function(err) { Module._engine_web_storage_written(err ? 0 : 1); });
});

// A sum over the folder's files of their sizes and change times: it moves with every write.
uint64_t Signature(const std::filesystem::path& folder) {
  uint64_t sum = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st;
    if (stat(it->path().c_str(), &st) != 0) continue;
    // Multiplying by 31 makes the order of the entries count. A first file of 10 bytes changed at
    // 2 s and 5 ns gives 10 + 2000006 + 5 = 2000021; overflow merely wraps.
    sum = sum * 31 + static_cast<uint64_t>(st.st_size) +
          static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000003u +
          static_cast<uint64_t>(st.st_mtim.tv_nsec);
  }
  return sum;
}

}  // namespace

void WebStorage::Mount(const std::filesystem::path& folder, std::function<void(bool)> ready) {
  State& s = Get();
  // Set before the call, since a failed mount calls engine_web_storage_ready before MountIdbfs
  // returns.
  s.folder = folder;
  s.ready = std::move(ready);
  MountIdbfs(folder.c_str());
}

void WebStorage::SyncIfChanged() {
  State& s = Get();
  if (!s.persistent) return;
  const uint64_t now = Signature(s.folder);
  if (now == s.seen) return;
  s.seen = now;
  if (s.syncing) {
    // Several changes during one write ask for just one more, begun when that write ends.
    s.again = true;
    return;
  }
  s.syncing = true;
  WriteIdbfs();
}

uint64_t WebStorage::Writes() {
  return Get().writes;
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void engine_web_storage_ready(int mounted, int read) {
  engine::State& s = engine::Get();
  s.mounted = mounted != 0;
  s.persistent = s.mounted && read != 0;
  if (!s.persistent)
    engine::Log::Warning(
        "settings: the browser refuses stored data (IndexedDB); settings are "
        "kept for this visit only");
  std::error_code ec;
  std::filesystem::create_directories(s.folder, ec);
  // Taken after the read, so restored files do not count as a change to write.
  s.seen = engine::Signature(s.folder);
  if (s.ready) {
    // Moved out first, so the callback runs once per Mount.
    auto ready = std::move(s.ready);
    ready(s.persistent);
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE void engine_web_storage_written(int ok) {
  engine::State& s = engine::Get();
  s.syncing = false;
  ++s.writes;
  if (!ok) engine::Log::Warning("settings: the browser did not keep the last change");
  if (s.again) {
    s.again = false;
    s.syncing = true;
    engine::WriteIdbfs();
  }
}
