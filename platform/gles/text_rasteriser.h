// TextRasteriser: draws one line of text into a bitmap for the GL text cache. The
// desktop backend draws with SDL2_ttf; the shared one here reads the faces with
// stb_truetype, so a backend without SDL (the browser) draws the same texts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// White glyphs with their coverage in alpha, RGBA rows from the top.
struct TextBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

class TextRasteriser {
 public:
  virtual ~TextRasteriser() = default;
  // False (after a log line) when the rasteriser cannot start: the frame then draws no texts.
  virtual bool Init() = 0;
  // One line drawn glyph by glyph from the first of `faces` (font files) that has the
  // glyph, on one baseline, at `pixelSize` pixels per em; style bits: 1 bold, 2 italic.
  // False when no face opens or nothing is drawn.
  virtual bool Rasterise(std::span<const std::string_view> faces, int pixelSize, int style,
                         std::string_view text, TextBitmap& out) = 0;
};

// The stb_truetype rasteriser. Bold thickens strokes by a pixel; italic slants them.
std::unique_ptr<TextRasteriser> MakeStbTextRasteriser();

}  // namespace engine
