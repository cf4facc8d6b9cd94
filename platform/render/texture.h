// Textures: pixel images held on the CPU (PNG and JPEG decoding included) and render
// targets. The backend uploads a Texture2D whenever its version changes.
//
// Pixel rows are stored bottom-up: index y * width + x, y = 0 being the bottom row,
// which is also where texture coordinates (0, 0) lie. Decoded files are flipped to match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class Runtime;

// A colour of four bytes.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color32&) const = default;
  // Rounds each channel, clamped to [0, 1].
  static Color32 From(Color c);
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

class Texture : public Object {
 public:
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // Grows whenever the contents the backend should show change.
  uint64_t GetVersion() const { return version_; }

 protected:
  Texture() = default;
  int width_ = 0;
  int height_ = 0;
  uint64_t version_ = 1;
};

// An RGBA image of 8 bits per channel without mip levels.
class Texture2D : public Texture {
 public:
  // All pixels transparent black. Sizes below 1 become 1.
  static std::shared_ptr<Texture2D> Create(int width, int height);

  // Decodes a PNG or JPEG file's bytes; the texture takes the image's size. On a
  // failure it answers false, logs one line and leaves the texture as it was.
  bool LoadImage(const uint8_t* data, size_t size);
  bool LoadImage(const std::vector<uint8_t>& bytes) {
    return LoadImage(bytes.data(), bytes.size());
  }

  // Rows from the bottom, left to right.
  const std::vector<Color32>& GetPixels32() const { return pixels_; }
  // The same pixels, writable in place (a video frame each frame, without a new buffer);
  // Apply afterwards.
  Color32* PixelData() { return pixels_.data(); }
  // False (nothing changes) unless there is one colour per pixel.
  bool SetPixels32(std::vector<Color32> pixels);
  // Coordinates outside the image are clamped to its edge.
  Color32 GetPixel32(int x, int y) const;
  Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
  // Outside the image: ignored.
  void SetPixel32(int x, int y, Color32 c);
  void SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::From(c)); }
  // Pixel edits reach the backend after Apply.
  void Apply() { ++version_; }

 private:
  std::vector<Color32> pixels_;
};

// A target a camera renders into; the backend owns the GPU side.
class RenderTexture : public Texture {
 public:
  // depthBits 0 means no depth buffer (drawing without depth testing), else 16 or 24.
  static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits);
  int GetDepth() const { return depthBits_; }

 private:
  int depthBits_ = 0;
};

// The resource loader of ".png", ".jpg" and ".jpeg" files: a Texture2D named after the file.
std::shared_ptr<Object> LoadTextureFile(Runtime& runtime, const std::filesystem::path& file,
                                        std::string_view path);

}  // namespace engine
