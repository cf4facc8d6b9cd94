/*
 * Cuts rectangles out of textures and turns image files into sprites. Create is the checked way
 * in: it refuses a missing texture or a rectangle that leaves it, so the coordinate methods can
 * divide by the texture's size without further tests. The file loader first gets the texture
 * through the world's resources and then passes its full area to Create, so sprite and texture
 * resource share the same pixels.
 */
#include "platform/render/sprite.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit) {
  if (!texture) {
    Log::Error("sprite: no texture");
    return nullptr;
  }
  // Touching the edge is allowed: in a texture 64 wide, x = 32 with width 32 passes, while x = 33
  // with the same width is refused. Empty rectangles are refused as well.
  if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
      rect.x + rect.width > texture->GetWidth() || rect.y + rect.height > texture->GetHeight()) {
    char text[160];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g) is not inside texture '", rect.x, rect.y,
                  rect.width, rect.height);
    Log::Error("sprite: rectangle " + std::string(text) + texture->GetName() + "' of " +
               std::to_string(texture->GetWidth()) + " x " + std::to_string(texture->GetHeight()));
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->SetName(texture->GetName());
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  // Zero or a negative value falls back to 100, so the stored scale is positive.
  s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return s;
}

// Pixels become fractions of the texture. With a texture 64 wide, x = 16 and width 32, the lower u
// is 16 / 64 = 0.25 and the upper one 48 / 64 = 0.75.
Vec2 Sprite::GetUvMin() const {
  return {rect_.x / texture_->GetWidth(), rect_.y / texture_->GetHeight()};
}

Vec2 Sprite::GetUvMax() const {
  return {(rect_.x + rect_.width) / texture_->GetWidth(),
          (rect_.y + rect_.height) / texture_->GetHeight()};
}

// Skips the checks of Create, because the rectangle already passed them for this same texture.
std::shared_ptr<Sprite> Sprite::Copy(std::string name) const {
  auto s = std::make_shared<Sprite>();
  s->SetName(std::move(name));
  s->texture_ = texture_;
  s->rect_ = rect_;
  s->pivot_ = pivot_;
  s->pixelsPerUnit_ = pixelsPerUnit_;
  return s;
}

std::shared_ptr<Object> LoadSpriteFile(Runtime& runtime, const std::filesystem::path& file,
                                       std::string_view path) {
  // When the texture kind fails on this file, the texture lookup below falls through to
  // this loader again; that inner call must answer empty instead of recursing.
  thread_local std::vector<std::string> loading;
  if (std::find(loading.begin(), loading.end(), path) != loading.end()) return nullptr;
  // The path is listed only while the texture load runs. Nested loads remove their own entries
  // first, so pop_back takes off this one.
  loading.emplace_back(path);
  auto texture = runtime.GetResources().Load<Texture2D>(path);
  loading.pop_back();
  if (!texture) {
    Log::Error("sprite: no texture for " + file.string());
    return nullptr;
  }
  Rect whole{0, 0, static_cast<float>(texture->GetWidth()),
             static_cast<float>(texture->GetHeight())};
  return Sprite::Create(std::move(texture), whole);
}

}  // namespace engine
