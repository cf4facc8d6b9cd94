#include "platform/scene/resources.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/core/entity.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/content.h"

namespace engine {
namespace {

// 64 times 1,048,576, that is 67,108,864 bytes or 64 MiB.
constexpr std::uintmax_t kMaxTextAssetBytes = 64u << 20;

// Relative, "/"-separated, without "..", backslashes or NUL bytes (which would
// end the name the system sees early).
bool SafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  // The explicit length 2 keeps the NUL in the search set; built from the bare literal, the view
  // would end at the backslash.
  if (path.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) return false;
  std::filesystem::path p{std::string(path)};
  // Only a whole part equal to ".." is refused, so a name such as "a..b" passes.
  for (auto& part : p)
    if (part == "..") return false;
  return true;
}

std::shared_ptr<Object> LoadTemplateFile(Runtime& rt, const std::filesystem::path& file,
                                         std::string_view path) {
  std::vector<std::shared_ptr<Entity>> roots;
  if (!LoadContentFile(rt, file, nullptr, roots)) return nullptr;
  if (roots.size() != 1) {
    Log::Error("content: " + file.string() +
               ": a template holds exactly one top-level entity, not " +
               std::to_string(roots.size()));
    return nullptr;
  }
  (void)path;
  return roots.front();
}

std::shared_ptr<Object> LoadTextFile(Runtime&, const std::filesystem::path& file,
                                     std::string_view path) {
  // Only regular files of a sane size: a device or a runaway file is refused, not read.
  std::string text, error;
  if (!ReadFileText(file, kMaxTextAssetBytes, text, error)) {
    Log::Error("resources: " + error);
    return nullptr;
  }
  std::vector<uint8_t> bytes(text.begin(), text.end());
  std::string name(path);
  size_t slash = name.rfind('/');
  // The asset is named by the last part of its path: "Data/names" becomes "names".
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return std::make_shared<TextAsset>(std::move(name), std::move(bytes));
}

}  // namespace

Resources::Resources(Runtime& runtime)
    : runtime_(runtime), root_(runtime.ContentDir() / "resources") {
  for (const auto& dir : runtime.FallbackContentDirs()) fallbacks_.push_back(dir / "resources");
  RegisterLoader("template", {".prefab.json"}, &LoadTemplateFile);
  RegisterLoader("text", {".txt", ".json", ".xml", ".bytes", ".csv"}, &LoadTextFile);
}

Resources::~Resources() = default;

void Resources::RegisterLoader(std::string kind, std::vector<std::string> extensions,
                               Loader loader) {
  // Kinds are only ever appended, because the cache keys hold their index in this list; removing
  // or reordering entries would make cached assets answer for the wrong kind.
  for (auto& k : kinds_)
    if (k.name == kind) return;  // registering a kind again changes nothing
  kinds_.push_back({std::move(kind), std::move(extensions), std::move(loader)});
}

std::shared_ptr<Object> Resources::LoadMatching(std::string_view path, const Accept& accept) {
  if (!SafeResourcePath(path)) {
    Log::Error("resources: refused path " + ShortJson(std::string(path)) +
               " (it leaves the resource folder)");
    return nullptr;
  }
  if (auto b = builtins_.find(path); b != builtins_.end() && accept(b->second.get()))
    return b->second;
  auto at = cache_.find(path);
  if (at == cache_.end()) at = cache_.emplace(std::string(path), std::vector<Found>()).first;
  // Map nodes stay put, but a loader may ask for this path again and grow its list.
  std::vector<Found>& found = at->second;
  for (size_t k = 0; k < kinds_.size(); ++k) {
    if (found.size() < kinds_.size()) found.resize(kinds_.size());
    if (found[k].looked) {
      if (found[k].asset && accept(found[k].asset.get())) return found[k].asset;
      continue;
    }
    // Marked before loading, so a loader that asks for another kind of the same
    // path cannot come back into this one.
    found[k].looked = true;
    // The game's own folder first, then the fallback roots (the kit's content).
    std::filesystem::path file;
    for (size_t r = 0; r <= fallbacks_.size() && file.empty(); ++r) {
      const std::filesystem::path& root = r == 0 ? root_ : fallbacks_[r - 1];
      for (auto& ext : kinds_[k].extensions) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(root / (at->first + ext), ec)) {
          file = root / (at->first + ext);
          break;
        }
      }
    }
    if (!file.empty()) {
      std::shared_ptr<Object> asset;
      // A loader that throws refuses the file like any other fault.
      try {
        asset = kinds_[k].load(runtime_, file, path);
      } catch (const std::exception& e) {
        Log::Error("resources: " + file.string() + ": " + ShortText(e.what()));
      } catch (...) {
        Log::Error("resources: " + file.string() + ": failed to load");
      }
      found[k].asset = asset;
      if (asset && accept(asset.get())) return asset;
    }
  }
  return nullptr;
}

void Resources::RegisterBuiltin(std::string path, std::shared_ptr<Object> asset) {
  builtins_[std::move(path)] = std::move(asset);
}

std::shared_ptr<Entity> Resources::LoadTemplate(std::string_view path) {
  return Load<Entity>(path);
}

}  // namespace engine
