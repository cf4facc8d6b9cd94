/*
 * Keeps names for 32 numbered layers and a list of distinct tags, starting from built-in defaults
 * that a JSON file can add to or rename. A load edits copies of the tables and moves them in after
 * the last check, so a bad entry near the end changes nothing. Tags are held twice, in a vector
 * for order and in a hash set for lookup, and the two must always change together.
 */
#include "platform/core/layers.h"

#include <nlohmann/json.hpp>

#include "platform/core/json_text.h"
#include "platform/core/log.h"

namespace engine {

// Slot 3 and slots 6 to 31 stay empty, which is how an unnamed layer is stored.
LayerTable::LayerTable() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
  for (const char* tag :
       {"Untagged", "MainCamera", "Player", "Respawn", "Finish", "EditorOnly", "GameController"})
    AddTag(tag);
}

bool LayerTable::Load(const std::filesystem::path& file) {
  const std::string where = "layers: " + file.string();
  try {
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(file, j, error)) {
      Log::Error("layers: " + error);
      return false;
    }
    if (!j.is_object()) {
      Log::Error(where + " must be an object of \"layers\" and \"tags\"");
      return false;
    }
    // Starting from the current names means layers absent from the file keep theirs: {"Ground": 8}
    // leaves "Water" at 4.
    std::array<std::string, 32> names = names_;
    if (j.contains("layers")) {
      const auto& layers = j["layers"];
      if (!layers.is_object()) {
        Log::Error(where + ": 'layers' must map names to numbers");
        return false;
      }
      if (layers.size() > names.size()) {
        Log::Error(where + ": " + std::to_string(layers.size()) +
                   " layer names; there are 32 layers");
        return false;
      }
      for (auto& [name, value] : layers.items()) {
        // Integers only; an unsigned value above 31 must not wrap into range.
        if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 31 ||
            (value.is_number_unsigned() && value.get<uint64_t>() > 31)) {
          Log::Error(where + ": layer '" + ShortText(name, 60) + "' needs a number 0 to 31");
          return false;
        }
        // Keys come in sorted order, so if two names claim one number, the name that sorts last
        // stays.
        names[value.get<int64_t>()] = name;
      }
    }
    std::vector<std::string> tags = tags_;
    TagSet tagSet = tagSet_;
    if (j.contains("tags")) {
      const auto& list = j["tags"];
      if (!list.is_array()) {
        Log::Error(where + ": 'tags' must be a list of names");
        return false;
      }
      for (auto& t : list) {
        if (!t.is_string()) {
          Log::Error(where + ": every tag must be a string");
          return false;
        }
        if (tagSet.insert(t.get<std::string>()).second) tags.push_back(t.get<std::string>());
        // Counts distinct tags including those already held, so a newly constructed table with its
        // seven defaults has room for 9993 more. Repeats in the list cost nothing.
        if (tags.size() > kMaxTags) {
          Log::Error(where + ": " + std::to_string(list.size()) + " tags listed; more than " +
                     std::to_string(kMaxTags) + " tags are refused");
          return false;
        }
      }
    }
    names_ = std::move(names);
    tags_ = std::move(tags);
    tagSet_ = std::move(tagSet);
    return true;
  } catch (const std::exception& e) {
    Log::Error(where + ": " + ShortText(e.what()));
  }
  return false;
}

int LayerTable::NameToLayer(std::string_view name) const {
  // Unnamed slots hold empty strings, so without this an empty name would match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  // Static so that the returned reference stays valid after the call.
  static const std::string empty;
  return layer >= 0 && layer < 32 ? names_[layer] : empty;
}

bool LayerTable::HasTag(std::string_view tag) const {
  return tagSet_.find(tag) != tagSet_.end();
}

void LayerTable::SetLayerName(int layer, std::string name) {
  if (layer >= 0 && layer < 32) names_[layer] = std::move(name);
}

void LayerTable::AddTag(std::string tag) {
  // The set takes a copy, which leaves `tag` intact to be moved into the vector.
  if (tagSet_.insert(tag).second) tags_.push_back(std::move(tag));
}

}  // namespace engine
