// SpriteAtlasManager: name-based access to the sprites of a sprite atlas (stage
// thumbnails, preview pictures), a second atlas reference for country flags, and
// two colour-sampling routines over a rectangle of a texture. A singleton component
// of the first scene; its operations are reached through Instance().
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_atlas.h"
#include "platform/render/texture.h"

namespace kit {

class SpriteAtlasManager : public engine::Component {
 public:
  static SpriteAtlasManager* Instance() { return instance_.Get(); }
  static constexpr std::string_view stageNameFormat = "Stage_{0}";

  // Set in the scene.
  engine::Ref<engine::SpriteAtlas> spriteAtlas;
  // Country flags; nothing here reads it.
  engine::Ref<engine::SpriteAtlas> flagAtlas;
  // Every sprite of spriteAtlas, filled at registration (this component owns them).
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  // Sprite name without "(Clone)" -> sprite.
  std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> spriteList;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;

  // None (and a log line) for a name the atlas does not have, or without an atlas.
  std::shared_ptr<engine::Sprite> GetSprite(const std::string& name) const;
  // "Stage_07" for 7: the number written with at least two digits.
  std::shared_ptr<engine::Sprite> GetStageThumbnail(int stageNum) const;
  // The sprite named after `id` written with at least two digits.
  std::shared_ptr<engine::Sprite> GetSharkPreview(int id) const;

  // The sampling routines visit the pixels of `texture` inside `rect` (in pixels
  // from the bottom-left corner; each edge's integer part starts the visit, the
  // far edges are exclusive) that lie inside the texture; only pixels whose alpha
  // is not 0 count. Both answer white when no pixel counts or there is no texture.
  //
  // The most frequent colour, alpha 1; on a tie the one seen first (rows from the
  // bottom, left to right).
  static engine::Color GetMostColor(const engine::Texture2D* texture, engine::Rect rect);
  // The mean of the counted pixels' red, green and blue, alpha 1.
  static engine::Color GetAverageColor(const engine::Texture2D* texture, engine::Rect rect);

 private:
  static inline engine::Ref<SpriteAtlasManager> instance_;
};

}  // namespace kit
