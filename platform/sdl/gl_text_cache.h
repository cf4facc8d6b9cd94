// GlTextCache: lines of text rasterised with SDL2_ttf into GL textures (white glyphs,
// coverage in alpha, rows top-down), cached by font, size, style and text so a steady
// frame renders nothing new. Entries unused for a while are released.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct _TTF_Font;

namespace engine {

struct GlTextImage {
  GLuint texture = 0;
  int width = 0;
  int height = 0;
};

class GlTextCache {
 public:
  // Texts without a font of their own: the Latin face when it has every glyph,
  // otherwise the CJK-capable one (the alerts are Chinese).
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
  static constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  GlTextCache() = default;
  ~GlTextCache();
  GlTextCache(const GlTextCache&) = delete;
  GlTextCache& operator=(const GlTextCache&) = delete;

  bool Init();
  // `fontFile` empty or unreadable: the default font. style bits: 1 bold, 2 italic.
  // An empty image (texture 0) for an empty line or a font that cannot be opened.
  GlTextImage Get(std::string_view fontFile, int pixelSize, int style, std::string_view text);
  // Call once a frame; strings not drawn for a few seconds are released.
  void EndFrame(uint64_t frame);

 private:
  struct Entry {
    GlTextImage image;
    std::string text;
    std::string font;
    int size = 0;
    int style = 0;
    uint64_t lastUsed = 0;
  };
  _TTF_Font* OpenFont(std::string_view file, int pixelSize, int style);

  bool initialised_ = false;
  bool ownsTtf_ = false;
  uint64_t frame_ = 0;
  std::unordered_map<uint64_t, _TTF_Font*> fonts_;
  std::unordered_map<uint64_t, bool> badFonts_;
  std::unordered_map<uint64_t, Entry> strings_;
};

}  // namespace engine
