// The project's layer names (0 to 31) and tags, read from content/layers.json.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

class LayerTable {
 public:
  // A file that would make more tags than this is refused.
  static constexpr size_t kMaxTags = 10000;

  LayerTable();
  // Reads {"layers": {"Default": 0, ...}, "tags": ["MainCamera", ...]}. On a bad
  // file it logs, keeps the tables it had and answers false.
  bool Load(const std::filesystem::path& file);

  // -1 for a name the project does not define.
  int NameToLayer(std::string_view name) const;
  // Empty for an unnamed layer.
  const std::string& LayerToName(int layer) const;
  bool HasTag(std::string_view tag) const;
  // In the order they were first named.
  const std::vector<std::string>& Tags() const { return tags_; }
  void SetLayerName(int layer, std::string name);
  void AddTag(std::string tag);

 private:
  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using TagSet = std::unordered_set<std::string, TagHash, std::equal_to<>>;

  std::array<std::string, 32> names_;
  std::vector<std::string> tags_;
  TagSet tagSet_;
};

}  // namespace engine
