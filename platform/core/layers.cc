#include "platform/core/layers.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace engine {

LayerTable::LayerTable() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
  tags_ = {"Untagged", "MainCamera", "Player", "Respawn", "Finish", "EditorOnly", "GameController"};
}

bool LayerTable::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    Log::Error("layers: cannot read " + file.string());
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("layers: " + file.string() + " is not valid JSON");
    return false;
  }
  std::array<std::string, 32> names = names_;
  std::vector<std::string> tags = tags_;
  if (j.contains("layers")) {
    if (!j["layers"].is_object()) {
      Log::Error("layers: " + file.string() + ": 'layers' must map names to numbers");
      return false;
    }
    for (auto& [name, value] : j["layers"].items()) {
      if (!value.is_number_integer() || value.get<int>() < 0 || value.get<int>() > 31) {
        Log::Error("layers: " + file.string() + ": layer '" + name + "' needs a number 0 to 31");
        return false;
      }
      names[value.get<int>()] = name;
    }
  }
  if (j.contains("tags")) {
    if (!j["tags"].is_array()) {
      Log::Error("layers: " + file.string() + ": 'tags' must be a list of names");
      return false;
    }
    for (auto& t : j["tags"]) {
      if (!t.is_string()) {
        Log::Error("layers: " + file.string() + ": every tag must be a string");
        return false;
      }
      if (std::find(tags.begin(), tags.end(), t.get<std::string>()) == tags.end())
        tags.push_back(t.get<std::string>());
    }
  }
  names_ = names;
  tags_ = tags;
  return true;
}

int LayerTable::NameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  static const std::string empty;
  return layer >= 0 && layer < 32 ? names_[layer] : empty;
}

bool LayerTable::HasTag(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

void LayerTable::SetLayerName(int layer, std::string name) {
  if (layer >= 0 && layer < 32) names_[layer] = std::move(name);
}

void LayerTable::AddTag(std::string tag) {
  if (!HasTag(tag)) tags_.push_back(std::move(tag));
}

}  // namespace engine
