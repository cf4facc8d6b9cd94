#include "platform/core/folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/core/log.h"

namespace engine {
namespace stdfs = std::filesystem;

namespace {

struct DataDirState {
  std::mutex mutex;
  std::optional<stdfs::path> dir;
};

DataDirState& State() {
  static DataDirState state;
  return state;
}

// Game code joins paths with "/", so hand out a form without a trailing separator.
std::string Tidy(const stdfs::path& path) {
  stdfs::path p = path.lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p.generic_string();
}

std::string EnsureFolder(const stdfs::path& dir) {
  files::CreateDirectories(dir);
  return Tidy(dir);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads a whole regular file; nullopt (after one log line) when it cannot.
std::optional<std::string> ReadFile(const stdfs::path& path) {
  std::error_code ec;
  auto status = stdfs::status(path, ec);
  if (!stdfs::is_regular_file(status)) {
    Log::Error("files: cannot read " + path.string() +
               (stdfs::exists(status) ? ": not a regular file" : ": no such file"));
    return std::nullopt;
  }
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    Log::Error("files: cannot open " + path.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  std::string data;
  char buffer[64 * 1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) data.append(buffer, n);
  if (std::ferror(f.get())) {
    Log::Error("files: cannot read " + path.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  return data;
}

bool WriteFile(const stdfs::path& path, const void* data, size_t size) {
  FilePtr f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    Log::Error("files: cannot write " + path.string() + ": " + std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(data, 1, size, f.get()) == size;
  // fclose flushes; a full disk may only show up here.
  ok = (std::fclose(f.release()) == 0) && ok;
  if (!ok) Log::Error("files: cannot write " + path.string() + ": " + std::strerror(errno));
  return ok;
}

}  // namespace

void Folders::SetDataDir(const stdfs::path& dir) {
  std::lock_guard lock(State().mutex);
  State().dir = dir;
}

stdfs::path Folders::DataDir() {
  std::lock_guard lock(State().mutex);
  if (!State().dir) State().dir = DefaultDataDir();
  return *State().dir;
}

stdfs::path Folders::DefaultDataDir() {
  // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    return stdfs::path(xdg) / "longshot";
  if (const char* home = std::getenv("HOME"); home && *home)
    return stdfs::path(home) / ".local" / "share" / "longshot";
  std::error_code ec;
  return stdfs::temp_directory_path(ec) / "longshot";
}

std::string Folders::DataPath() {
  return EnsureFolder(DataDir());
}

std::string Folders::TemporaryCachePath() {
  return EnsureFolder(DataDir() / "cache");
}

namespace files {

bool FileExists(const stdfs::path& path) {
  std::error_code ec;
  return stdfs::is_regular_file(path, ec);
}

bool DirectoryExists(const stdfs::path& path) {
  std::error_code ec;
  return stdfs::is_directory(path, ec);
}

bool CreateDirectories(const stdfs::path& path) {
  std::error_code ec;
  if (stdfs::is_directory(path, ec)) return true;
  stdfs::create_directories(path, ec);
  if (ec || !stdfs::is_directory(path)) {
    Log::Error("files: cannot create folder " + path.string() + ": " +
               (ec ? ec.message() : std::string("a file is in the way")));
    return false;
  }
  return true;
}

std::vector<std::uint8_t> ReadAllBytes(const stdfs::path& path) {
  auto data = ReadFile(path);
  if (!data) return {};
  return std::vector<std::uint8_t>(data->begin(), data->end());
}

std::string ReadAllText(const stdfs::path& path) {
  return ReadFile(path).value_or(std::string());
}

bool WriteAllBytes(const stdfs::path& path, std::span<const std::uint8_t> bytes) {
  return WriteFile(path, bytes.data(), bytes.size());
}

bool WriteAllText(const stdfs::path& path, std::string_view text) {
  return WriteFile(path, text.data(), text.size());
}

bool DeleteFile(const stdfs::path& path) {
  std::error_code ec;
  auto status = stdfs::symlink_status(path, ec);
  if (!stdfs::exists(status)) return false;
  if (stdfs::is_directory(status)) {
    Log::Error("files: not deleting " + path.string() + ": it is a folder");
    return false;
  }
  if (!stdfs::remove(path, ec)) {
    Log::Error("files: cannot delete " + path.string() + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace files
}  // namespace engine
