/*
 * Turns image bytes into CPU pixel arrays and creates blank textures and render targets.
 * LoadTextureFile reads a whole file, names the texture and hands the bytes to LoadImage, which
 * replaces size, pixels and version together once decoding has succeeded. The pixel setters leave
 * the version alone, so Apply has to follow them before the change counts as new content.
 */
#include "platform/render/texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/log.h"

namespace engine {
namespace {

uint8_t ToByte(float v) {
  // Clamping comes first so that 1.2 gives 255 instead of overflowing the byte; lround takes
  // halves away from zero, so 0.5 becomes 127.5 and then 128.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Color32 Color32::From(Color c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height) {
  auto t = std::make_shared<Texture2D>();
  t->width_ = std::max(1, width);
  t->height_ = std::max(1, height);
  t->pixels_.assign(static_cast<size_t>(t->width_) * t->height_, Color32(0, 0, 0, 0));
  return t;
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) {
    Log::Error("texture '" + GetName() + "': no image data to decode");
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb convert to RGBA whatever the file holds, so the loop below can step four
  // bytes per pixel; channels receives the file's own count.
  stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (decoded == nullptr) {
    Log::Error("texture '" + GetName() + "': cannot decode the image (" + stbi_failure_reason() +
               ")");
    return false;
  }
  std::vector<Color32> pixels(static_cast<size_t>(w) * h);
  // The file's rows run from the top; ours from the bottom.
  for (int y = 0; y < h; ++y) {
    // With h = 3, y = 0 reads file row 2 and y = 2 reads file row 0.
    const stbi_uc* row = decoded + static_cast<size_t>(h - 1 - y) * w * 4;
    for (int x = 0; x < w; ++x)
      pixels[static_cast<size_t>(y) * w + x] =
          Color32(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
  }
  stbi_image_free(decoded);
  width_ = w;
  height_ = h;
  pixels_ = std::move(pixels);
  ++version_;
  return true;
}

bool Texture2D::SetPixels32(std::vector<Color32> pixels) {
  if (pixels.size() != pixels_.size()) return false;
  pixels_ = std::move(pixels);
  return true;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  if (pixels_.empty()) return {};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits) {
  auto t = std::make_shared<RenderTexture>();
  t->width_ = std::max(1, width);
  t->height_ = std::max(1, height);
  // Requests of 1 to 16 bits give 16 and larger ones give 24, so 32 also ends at 24.
  t->depthBits_ = depthBits <= 0 ? 0 : (depthBits <= 16 ? 16 : 24);
  return t;
}

std::shared_ptr<Object> LoadTextureFile(Runtime&, const std::filesystem::path& file,
                                        std::string_view path) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("texture: cannot read " + file.string());
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  std::string name(path);
  // "Atlases/Stages" gives the name "Stages"; a path without a slash is kept whole.
  if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  auto texture = std::make_shared<Texture2D>();
  texture->SetName(name);
  if (!texture->LoadImage(bytes)) {
    Log::Error("texture: " + file.string() + " is not a PNG or JPEG image it can decode");
    return nullptr;
  }
  return texture;
}

}  // namespace engine
