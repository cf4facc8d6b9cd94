// Sprite: a rectangle of a texture with a pivot, as UI images and world sprites show it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/texture.h"

namespace engine {

class Runtime;

class Sprite : public Object {
 public:
  // `rect` in pixels from the texture's bottom-left corner; `pivot` relative to the
  // rectangle (0.5, 0.5 is its centre). Null (and a log line) without a texture or
  // when the rectangle leaves the texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                        Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);

  Texture2D* GetTexture() const { return texture_.get(); }
  const std::shared_ptr<Texture2D>& GetSharedTexture() const { return texture_; }
  Rect GetRect() const { return rect_; }
  Vec2 GetPivot() const { return pivot_; }
  float GetPixelsPerUnit() const { return pixelsPerUnit_; }
  // Texture coordinates of the rectangle's lower-left and upper-right corners.
  Vec2 GetUvMin() const;
  Vec2 GetUvMax() const;

  // A separate sprite over the same texture and rectangle.
  std::shared_ptr<Sprite> Copy(std::string name) const;

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vec2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100;
};

// The resource loader of image files as sprites: the whole image as one sprite, named
// after the file, sharing the texture resource of the same path.
std::shared_ptr<Object> LoadSpriteFile(Runtime& runtime, const std::filesystem::path& file,
                                       std::string_view path);

}  // namespace engine
