// The raw-assets folder: files shipped as they are with the content (CONTENT/raw),
// read through file requests and the sound pool rather than through Resources.
// Every path into it is checked: one that leads out of the folder is refused.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Runtime;

class RawAssets {
 public:
  static std::filesystem::path Dir(const Runtime& runtime);
  // Dir() "/"-separated, without a trailing "/".
  static std::string Path(const Runtime& runtime);

  // The file `path` names inside `root`: relative to it, or absolute (also as a
  // "file://" URL) below it. Empty, with the reason in `why`, for an empty path or
  // one that leaves the folder (through "..", or a link that points outside).
  static std::filesystem::path Resolve(const std::filesystem::path& root, std::string_view path,
                                       std::string& why);
  // Resolve() in the world's raw-assets folder; a file that is not there is looked for
  // at the same place below each fallback content root (the kit's raw assets).
  static std::filesystem::path Find(const Runtime& runtime, std::string_view path,
                                    std::string& why);
};

}  // namespace engine
