#include "platform/core/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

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

// Closes a descriptor on every path out of WriteFile.
struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
  int Release() { return std::exchange(fd, -1); }
};

// Creates ".NAME.tmp-XXXXXX" next to the target. Not mkstemp: its 0600 would
// leave a new file unreadable to the group where the umask allows it.
int CreateTemporary(const stdfs::path& target, stdfs::path& temporary) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  // Short enough that the temporary's name stays within the name limit.
  const std::string base = "." + target.filename().string().substr(0, 200) + ".tmp-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = base;
    for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
    temporary = target.parent_path() / name;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Best effort: some file systems cannot sync a folder, and the file is already in place.
void SyncFolder(const stdfs::path& folder, const stdfs::path& file) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
    Log::Warning("files: wrote " + file.string() +
                 " but cannot sync its folder: " + std::strerror(errno));
  ::close(fd);
}

// Replaces the file all at once: the data goes to a temporary beside it, reaches the disk,
// and is renamed over the target, so a reader or a crash sees the old file or the new one,
// never a part. On failure the old file is untouched and the temporary is gone.
bool WriteFile(const stdfs::path& path, const void* data, size_t size) {
  auto fail = [&](const stdfs::path& temporary, int error) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    Log::Error("files: cannot write " + path.string() + ": " + std::strerror(error));
    return false;
  };
  if (!path.has_filename()) return fail({}, EISDIR);

  // Writing through a link replaces the file it points at, as writing in place did.
  stdfs::path target = path;
  std::error_code ec;
  if (stdfs::is_symlink(stdfs::symlink_status(path, ec))) {
    stdfs::path resolved = stdfs::canonical(path, ec);
    if (!ec) target = resolved;
  }
  stdfs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  // A file its owner made read-only stays as it is, even though its folder would allow the rename.
  if (replacing && !S_ISDIR(old.st_mode) && ::access(target.c_str(), W_OK) != 0)
    return fail({}, errno);

  stdfs::path temporary;
  FdCloser fd{CreateTemporary(folder / target.filename(), temporary)};
  if (fd.fd < 0) return fail({}, errno);
  if (replacing && S_ISREG(old.st_mode) && ::fchmod(fd.fd, old.st_mode & 07777) != 0)
    return fail(temporary, errno);
  if (!WriteAll(fd.fd, static_cast<const char*>(data), size)) return fail(temporary, errno);
  if (::fsync(fd.fd) != 0) return fail(temporary, errno);
  if (::close(fd.Release()) != 0) return fail(temporary, errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(temporary, errno);
  SyncFolder(folder, path);
  return true;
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

stdfs::path Folders::DefaultDataDir(const std::string& folder) {
  // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    return stdfs::path(xdg) / folder;
  if (const char* home = std::getenv("HOME"); home && *home)
    return stdfs::path(home) / ".local" / "share" / folder;
  std::error_code ec;
  return stdfs::temp_directory_path(ec) / folder;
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
