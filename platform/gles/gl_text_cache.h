// GlTextCache: lines of text drawn by the backend's rasteriser into GL textures (white
// glyphs, coverage in alpha, rows top-down), cached by faces, size, style and text so
// a steady frame renders nothing new. Entries unused for a while are released.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gles/text_rasteriser.h"

namespace engine {

struct GlTextImage {
  GLuint texture = 0;
  int width = 0;
  int height = 0;
};

class GlTextCache {
 public:
  // The system's faces for texts when the content names none that loads: Latin
  // first, then a CJK-capable one (the alerts are Chinese).
  static constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDefaultFont =
      "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

  // No rasteriser: the stb_truetype one.
  explicit GlTextCache(std::unique_ptr<TextRasteriser> rasteriser = nullptr);
  ~GlTextCache();
  GlTextCache(const GlTextCache&) = delete;
  GlTextCache& operator=(const GlTextCache&) = delete;

  bool Init();
  // One line drawn glyph by glyph from the first of `faces` (font files) that has
  // the glyph, on one baseline; no faces: the system's. Faces that cannot be opened
  // are skipped. style bits: 1 bold, 2 italic. An empty image (texture 0) for an
  // empty line or when no face opens.
  GlTextImage Get(std::span<const std::string_view> faces, int pixelSize, int style,
                  std::string_view text);
  // Call once a frame; strings not drawn for a few seconds are released.
  void EndFrame(uint64_t frame);

 private:
  struct Entry {
    GlTextImage image;
    std::string text;
    uint64_t faces = 0;
    int size = 0;
    int style = 0;
    uint64_t lastUsed = 0;
  };

  std::unique_ptr<TextRasteriser> rasteriser_;
  bool initialised_ = false;
  uint64_t frame_ = 0;
  std::unordered_map<uint64_t, Entry> strings_;
  TextBitmap scratch_;
};

}  // namespace engine
