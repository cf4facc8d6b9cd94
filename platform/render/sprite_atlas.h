// SpriteAtlas: one texture cut into named sprites, loaded from NAME.atlas.json:
//   { "texture": "Atlases/Stages",            (optional: default the image beside the file)
//     "pixelsPerUnit": 100,                   (optional)
//     "sprites": [ { "name": "Stage_01", "rect": [x, y, w, h], "pivot": [0.5, 0.5] }, ... ] }
// Rectangles are in pixels from the texture's bottom-left corner.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/sprite.h"

namespace engine {

class Runtime;

class SpriteAtlas : public Object {
 public:
  struct Entry {
    std::string name;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
  };

  // Entries whose rectangle leaves the texture are logged and left out.
  SpriteAtlas(std::string name, std::shared_ptr<Texture2D> texture, std::vector<Entry> entries,
              float pixelsPerUnit = 100);

  Texture2D* GetTexture() const { return texture_.get(); }
  size_t GetSpriteCount() const { return sprites_.size(); }
  // Copies of every sprite in atlas order, each named "NAME(Clone)".
  std::vector<std::shared_ptr<Sprite>> GetSprites() const;
  // A copy named "NAME(Clone)"; `name` may carry the "(Clone)" itself. Null when absent.
  std::shared_ptr<Sprite> GetSprite(std::string_view name) const;

 private:
  std::shared_ptr<Texture2D> texture_;
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

// The resource loader of ".atlas.json" files.
std::shared_ptr<Object> LoadSpriteAtlasFile(Runtime& runtime, const std::filesystem::path& file,
                                            std::string_view path);

}  // namespace engine
