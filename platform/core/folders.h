// Where the game keeps its files (the data folder and its cache folder), and small file helpers
// that report failure by their result and one log line instead of throwing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The process-wide folders. The program sets the data dir once at start (--data-dir); until then
// it is $XDG_DATA_HOME/longshot, or ~/.local/share/longshot.
class Folders {
 public:
  static void SetDataDir(const std::filesystem::path& dir);
  static std::filesystem::path DataDir();
  // FOLDER below the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
  static std::filesystem::path DefaultDataDir(const std::string& folder = "longshot");

  // Persistent data folder (the data dir), created on demand; "/"-separated, no trailing "/".
  static std::string DataPath();
  // DataPath() + "/cache", created on demand.
  static std::string TemporaryCachePath();
};

namespace files {

bool FileExists(const std::filesystem::path& path);
bool DirectoryExists(const std::filesystem::path& path);
// True when the directory exists afterwards (including when it already did).
bool CreateDirectories(const std::filesystem::path& path);

// Empty on failure, with one log line; an existing empty file also reads as empty.
std::vector<std::uint8_t> ReadAllBytes(const std::filesystem::path& path);
std::string ReadAllText(const std::filesystem::path& path);

// Replace the file's contents all at once: through a temporary beside it, synced and renamed
// over it, so the file is always either the old one or the new one. A replaced file keeps its
// permissions; a link is written through. False, with one log line naming the file and the
// reason, when the folder is missing or not writable, the file is read-only, or the data does
// not fit; the old file is then untouched and no temporary is left.
bool WriteAllBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
bool WriteAllText(const std::filesystem::path& path, std::string_view text);

// True when a file was removed. A missing file answers false without a log line; a directory is
// never removed.
bool DeleteFile(const std::filesystem::path& path);

}  // namespace files
}  // namespace engine
