// Resources by path (no extension) under content/resources/: entity
// templates, text assets, and the asset kinds later modules register. Each
// asset is loaded once and cached by path and kind; a missing one answers empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class Runtime;
class Entity;

// Text and bytes of a data file ("Data/…", XML, name lists).
class TextAsset : public Object {
 public:
  TextAsset(std::string name, std::vector<uint8_t> bytes)
      : Object(std::move(name)), bytes_(std::move(bytes)) {}
  std::string GetText() const { return std::string(bytes_.begin(), bytes_.end()); }
  const std::vector<uint8_t>& GetBytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class Resources {
 public:
  // Makes an asset from a file; null (after a log line) when the file is bad.
  using Loader = std::function<std::shared_ptr<Object>(Runtime&, const std::filesystem::path& file,
                                                       std::string_view path)>;
  // Says whether an object is of the kind a caller asked for.
  using Accept = std::function<bool(Object*)>;

  explicit Resources(Runtime& runtime);
  ~Resources();

  // Loaders are tried in registration order; each names the extensions it reads
  // (with the dot, e.g. ".prefab.json").
  void RegisterLoader(std::string kind, std::vector<std::string> extensions, Loader loader);
  // An asset that has no file (the built-in meshes), found at `path` before any file.
  void RegisterBuiltin(std::string path, std::shared_ptr<Object> asset);

  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    auto o = LoadMatching(path, [](Object* x) { return dynamic_cast<T*>(x) != nullptr; });
    return std::dynamic_pointer_cast<T>(o);
  }
  // The first asset at `path` that `accept` takes; null when there is none.
  std::shared_ptr<Object> LoadMatching(std::string_view path, const Accept& accept);
  // Entity templates are kept as entity trees that never run.
  std::shared_ptr<Entity> LoadTemplate(std::string_view path);

  const std::filesystem::path& Root() const { return root_; }
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
  void ClearCache() { cache_.clear(); }

 private:
  struct Kind {
    std::string name;
    std::vector<std::string> extensions;
    Loader load;
  };
  Runtime& runtime_;
  std::filesystem::path root_;
  // Searched after root_, in order (the runtime's fallback content roots).
  std::vector<std::filesystem::path> fallbacks_;
  std::vector<Kind> kinds_;
  std::map<std::string, std::shared_ptr<Object>, std::less<>> builtins_;
  // Per path, by kind index, what that kind found there: not looked for yet, nothing
  // (no file, or a load that failed and was reported once) or the asset. The files
  // are the content's and stay as they are while the game runs, so a stage load that
  // names a material again neither looks for its file nor allocates.
  struct Found {
    bool looked = false;
    std::shared_ptr<Object> asset;
  };
  std::map<std::string, std::vector<Found>, std::less<>> cache_;
};

}  // namespace engine
