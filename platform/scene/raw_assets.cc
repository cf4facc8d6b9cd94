/*
 * Maps a path given by content or code to a file below the raw-assets folder, and refuses one that
 * leads elsewhere. Resolve checks the path against one root, both as written and with links
 * followed; Find applies it to the main folder first and then to each fallback root.
 */
#include "platform/scene/raw_assets.h"

#include <system_error>

#include "platform/core/runtime.h"

namespace engine {
namespace {

constexpr std::string_view kFileScheme = "file://";

// Symbolic links resolved as far as the path exists, so a link cannot lead out unseen.
std::filesystem::path Real(const std::filesystem::path& p) {
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : real;
}

// Compares whole path components, so "/c/rawer/a.png" is not inside "/c/raw"; neither is "/c/raw"
// itself. Both paths must be normalised, as ".." is compared like a name.
bool Inside(const std::filesystem::path& file, const std::filesystem::path& root) {
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // the trailing separator of a directory path
    if (f == file.end() || *f != *r) return false;
  }
  return f != file.end() && !f->empty();
}

}  // namespace

std::filesystem::path RawAssets::Dir(const Runtime& runtime) {
  return runtime.ContentDir() / "raw";
}

std::string RawAssets::Path(const Runtime& runtime) {
  std::string path = Dir(runtime).lexically_normal().generic_string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::filesystem::path RawAssets::Resolve(const std::filesystem::path& root, std::string_view path,
                                         std::string& why) {
  if (path.starts_with(kFileScheme)) path.remove_prefix(kFileScheme.size());
  if (path.empty()) {
    why = "no file named";
    return {};
  }
  if (path.find('\0') != std::string_view::npos) {
    why = "the path holds a NUL character";
    return {};
  }
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::absolute(root, ec).lexically_normal();
  std::filesystem::path given{std::string(path)};
  std::filesystem::path file = (given.is_absolute() ? given : base / given).lexically_normal();
  // The first test catches "..", the second a link that points out. The base is resolved as well,
  // since it may itself be reached through a link.
  if (!Inside(file, base) || !Inside(Real(file), Real(base))) {
    why = "it leaves the raw-assets folder " + base.generic_string();
    return {};
  }
  return file;
}

std::filesystem::path RawAssets::Find(const Runtime& runtime, std::string_view path,
                                      std::string& why) {
  std::filesystem::path file = Resolve(Dir(runtime), path, why);
  std::error_code ec;
  if (file.empty() || std::filesystem::exists(file, ec)) return file;
  const std::filesystem::path base = std::filesystem::absolute(Dir(runtime), ec).lexically_normal();
  // Made relative so that an absolute path also maps to a fallback: "/game/raw/snd/a.wav" becomes
  // "snd/a.wav".
  const std::string relative = file.lexically_relative(base).generic_string();
  for (const auto& root : runtime.FallbackContentDirs()) {
    std::string ignored;
    std::filesystem::path other = Resolve(root / "raw", relative, ignored);
    if (!other.empty() && std::filesystem::exists(other, ec)) return other;
  }
  // Found nowhere: the path in the main folder is returned although no file is there.
  return file;
}

}  // namespace engine
