/*
 * Reads a JSON description of many sprites on one texture and serves them by name. The loader
 * collects the entries, loads the texture and builds the atlas, whose constructor cuts each sprite
 * through Sprite::Create. The two stages treat errors differently: malformed JSON content fails
 * the whole file, while a rectangle outside the texture costs only that sprite. Callers get named
 * copies, so the atlas's own sprites stay as they were loaded.
 */
#include "platform/render/sprite_atlas.h"

#include <nlohmann/json.hpp>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"

namespace engine {
namespace {

constexpr std::string_view kCloneSuffix = "(Clone)";

// Removes one suffix at most: "Coin(Clone)" gives "Coin", and "Coin(Clone)(Clone)" gives
// "Coin(Clone)". The result points into the caller's text and must not outlive it.
std::string_view WithoutClone(std::string_view name) {
  if (name.size() >= kCloneSuffix.size() &&
      name.substr(name.size() - kCloneSuffix.size()) == kCloneSuffix)
    name.remove_suffix(kCloneSuffix.size());
  return name;
}

// Demands exactly n numbers. On failure out may be partly written, so callers must not use it
// then.
bool ReadNumbers(const nlohmann::json& v, float* out, size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!JsonFloat(v[i], out[i])) return false;
  }
  return true;
}

}  // namespace

SpriteAtlas::SpriteAtlas(std::string name, std::shared_ptr<Texture2D> texture,
                         std::vector<Entry> entries, float pixelsPerUnit)
    : Object(std::move(name)), texture_(std::move(texture)) {
  for (auto& e : entries) {
    // Uses the member texture_, because the parameter was already moved from in the initializer
    // list.
    auto s = Sprite::Create(texture_, e.rect, e.pivot, pixelsPerUnit);
    if (!s) {
      Log::Error("sprite atlas '" + GetName() + "': sprite '" + e.name + "' is left out");
      continue;
    }
    // Create names a sprite after its texture, so the entry's name has to be set afterwards.
    s->SetName(e.name);
    sprites_.push_back(std::move(s));
  }
}

std::vector<std::shared_ptr<Sprite>> SpriteAtlas::GetSprites() const {
  std::vector<std::shared_ptr<Sprite>> out;
  out.reserve(sprites_.size());
  for (auto& s : sprites_) out.push_back(s->Copy(s->GetName() + std::string(kCloneSuffix)));
  return out;
}

// Accepts the plain name as well as the name of a copy handed out earlier: "Coin" and
// "Coin(Clone)" both give a new "Coin(Clone)". With duplicate names the first one in the file
// wins.
std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  std::string_view plain = WithoutClone(name);
  for (auto& s : sprites_)
    if (s->GetName() == plain) return s->Copy(s->GetName() + std::string(kCloneSuffix));
  return nullptr;
}

std::shared_ptr<Object> LoadSpriteAtlasFile(Runtime& runtime, const std::filesystem::path& file,
                                            std::string_view path) {
  const std::string label = "sprite atlas " + file.string();
  nlohmann::json j;
  if (std::string error; !ReadJsonFile(file, j, error)) {
    Log::Error("sprite atlas " + error);
    return nullptr;
  }
  if (!j.is_object()) {
    Log::Error(label + ": not a JSON object");
    return nullptr;
  }
  // Without a "texture" key the atlas uses the texture whose resource path equals its own.
  std::string texturePath(path);
  float ppu = 100;
  std::vector<SpriteAtlas::Entry> entries;
  // Keys may come in any order. The "pixelsPerUnit" branch is empty because JsonFloat has already
  // stored the value in ppu while the condition was tested; zero or a negative number falls
  // through to the error at the end.
  for (auto& [key, v] : j.items()) {
    if (key == "texture" && v.is_string()) {
      texturePath = v.get<std::string>();
    } else if (key == "pixelsPerUnit" && JsonFloat(v, ppu) && ppu > 0) {
    } else if (key == "sprites" && v.is_array()) {
      for (auto& s : v) {
        SpriteAtlas::Entry e;
        float r[4], p[2];
        // The contains checks come before the indexing, since operator[] on a non-const JSON
        // object would insert a missing key. Other keys inside a sprite entry are ignored, unlike
        // unknown keys at the top level.
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
            !s.contains("rect") || !ReadNumbers(s["rect"], r, 4)) {
          Log::Error(label + ": sprite " + ShortJson(s) +
                     " needs a \"name\" and a \"rect\" [x, y, w, h]");
          return nullptr;
        }
        e.name = s["name"].get<std::string>();
        e.rect = {r[0], r[1], r[2], r[3]};
        // Without a "pivot" the entry keeps the one it was constructed with.
        if (s.contains("pivot")) {
          if (!ReadNumbers(s["pivot"], p, 2)) {
            Log::Error(label + ": sprite '" + e.name + "': \"pivot\" must be [x, y]");
            return nullptr;
          }
          e.pivot = {p[0], p[1]};
        }
        entries.push_back(std::move(e));
      }
    } else {
      Log::Error(label + ": unknown or malformed key '" + key + "'");
      return nullptr;
    }
  }
  // Loaded after the loop, when the "texture" key has been seen wherever it stood in the file.
  auto texture = runtime.GetResources().Load<Texture2D>(texturePath);
  if (!texture) {
    Log::Error(label + ": no texture \"" + texturePath + "\"");
    return nullptr;
  }
  std::string name(path);
  // Keeps the part after the last slash: "UI/Icons" names the atlas "Icons".
  if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  return std::make_shared<SpriteAtlas>(std::move(name), std::move(texture), std::move(entries),
                                       ppu);
}

}  // namespace engine
