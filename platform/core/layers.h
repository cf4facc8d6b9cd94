// The project's layer names (0 to 31) and tags, read from content/layers.json.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LayerTable {
 public:
  LayerTable();
  // Reads {"layers": {"Default": 0, ...}, "tags": ["MainCamera", ...]}. On a bad
  // file it logs, keeps the built-in defaults and answers false.
  bool Load(const std::filesystem::path& file);

  // -1 for a name the project does not define.
  int NameToLayer(std::string_view name) const;
  // Empty for an unnamed layer.
  const std::string& LayerToName(int layer) const;
  bool HasTag(std::string_view tag) const;
  const std::vector<std::string>& Tags() const { return tags_; }
  void SetLayerName(int layer, std::string name);
  void AddTag(std::string tag);

 private:
  std::array<std::string, 32> names_;
  std::vector<std::string> tags_;
};

}  // namespace engine
