/*
 * Turns a line of text into a texture and hands the same one back while the line stays in use. Get
 * hashes its arguments into a key, and on a miss rasterises into a shared scratch bitmap and
 * uploads that. EndFrame supplies the frame number Get stamps on entries, and drops old ones. The
 * cache owns the textures, so callers must not delete them.
 */
#include "platform/gles/gl_text_cache.h"

#include <functional>

namespace engine {
namespace {

// Depends on order, so the same faces in another order give another key.
uint64_t Mix(uint64_t h, uint64_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

constexpr std::string_view kSystemFaces[] = {GlTextCache::kLatinFont, GlTextCache::kDefaultFont};

}  // namespace

GlTextCache::GlTextCache(std::unique_ptr<TextRasteriser> rasteriser)
    : rasteriser_(rasteriser ? std::move(rasteriser) : MakeStbTextRasteriser()) {}

GlTextCache::~GlTextCache() {
  for (auto& [key, e] : strings_)
    if (e.image.texture) glDeleteTextures(1, &e.image.texture);
}

bool GlTextCache::Init() {
  // A failed start is tried again on the next call; until one succeeds, Get returns empty images.
  if (!initialised_) initialised_ = rasteriser_->Init();
  return initialised_;
}

GlTextImage GlTextCache::Get(std::span<const std::string_view> faces, int pixelSize, int style,
                             std::string_view text) {
  if (!initialised_ || text.empty() || pixelSize <= 0) return {};
  // Capped before hashing, so sizes 600 and 700 share one entry.
  if (pixelSize > 512) pixelSize = 512;
  if (faces.empty()) faces = kSystemFaces;
  uint64_t facesKey = 0;
  for (std::string_view f : faces) facesKey = Mix(facesKey, std::hash<std::string_view>{}(f));
  const uint64_t key =
      Mix(Mix(Mix(facesKey, static_cast<uint64_t>(pixelSize)), static_cast<uint64_t>(style)),
          std::hash<std::string_view>{}(text));
  auto it = strings_.find(key);
  // Different strings can share a key, so a hit is confirmed by its contents.
  if (it != strings_.end() && it->second.text == text && it->second.faces == facesKey &&
      it->second.size == pixelSize && it->second.style == style) {
    it->second.lastUsed = frame_;
    return it->second.image;
  }
  if (!rasteriser_->Rasterise(faces, pixelSize, style, text, scratch_)) return {};

  Entry& e = strings_[key];  // a hash collision simply replaces the older string
  if (e.image.texture == 0) glGenTextures(1, &e.image.texture);
  glBindTexture(GL_TEXTURE_2D, e.image.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, scratch_.width, scratch_.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, scratch_.rgba.data());
  // The default minifying filter expects mipmaps, without which the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  e.image.width = scratch_.width;
  e.image.height = scratch_.height;
  e.text = std::string(text);
  e.faces = facesKey;
  e.size = pixelSize;
  e.style = style;
  e.lastUsed = frame_;
  return e.image;
}

void GlTextCache::EndFrame(uint64_t frame) {
  frame_ = frame;
  constexpr uint64_t kKeepFrames = 300;
  if (frame % 60 != 0) return;
  for (auto it = strings_.begin(); it != strings_.end();) {
    // A string last used in frame 100 survives the sweep at 360 and goes at 420.
    if (it->second.lastUsed + kKeepFrames < frame) {
      glDeleteTextures(1, &it->second.image.texture);
      it = strings_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
