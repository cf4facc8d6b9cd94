/*
 * Rasterises one line of text with stb_truetype, falling back from face to face for single glyphs.
 * Rasterise opens the faces through a cache, picks a face for each codepoint, measures the line
 * and only then draws into a coverage buffer, which becomes the alpha of a white bitmap. Measuring
 * comes first because the buffer's size depends on it.
 */
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/gles/text_rasteriser.h"
#include "platform/ui/font.h"

namespace engine {
namespace {

// The font info points into bytes, so the two must live together and bytes must not change after
// stbtt_InitFont.
struct Face {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info{};
};

class StbTextRasteriser : public TextRasteriser {
 public:
  bool Init() override { return true; }

  // Returns false, leaving out untouched, when no face opens or the line has no area.
  bool Rasterise(std::span<const std::string_view> faces, int pixelSize, int style,
                 std::string_view text, TextBitmap& out) override {
    std::vector<Face*> open;
    for (std::string_view f : faces)
      if (Face* face = Open(f)) open.push_back(face);
    if (open.empty() || text.empty()) return false;
    const std::u32string codepoints = DecodeUtf8(text);

    // The face of each glyph: the first that has it, else the first; spaces keep the
    // face of the glyph before them.
    std::vector<size_t> faceOf(codepoints.size(), 0);
    for (size_t i = 0; i < codepoints.size(); ++i) {
      if (codepoints[i] == U' ' && i > 0) {
        faceOf[i] = faceOf[i - 1];
        continue;
      }
      for (size_t f = 0; f < open.size(); ++f)
        if (stbtt_FindGlyphIndex(&open[f]->info, static_cast<int>(codepoints[i])) != 0) {
          faceOf[i] = f;
          break;
        }
    }
    const bool bold = (style & 1) != 0, italic = (style & 2) != 0;
    int ascent = 0, descent = 0;
    std::vector<float> scales(open.size());
    for (size_t f = 0; f < open.size(); ++f) {
      // The size is that of the em square, so the bitmap's height usually differs from pixelSize.
      scales[f] = stbtt_ScaleForMappingEmToPixels(&open[f]->info, static_cast<float>(pixelSize));
      int a = 0, d = 0, gap = 0;
      stbtt_GetFontVMetrics(&open[f]->info, &a, &d, &gap);
      // Faces that supply no glyph must not make the line taller.
      if (std::find(faceOf.begin(), faceOf.end(), f) == faceOf.end()) continue;
      ascent = std::max(ascent, static_cast<int>(std::ceil(a * scales[f])));
      // The font's descent is negative below the baseline, hence the sign: -4.8 pixels becomes 5
      // rows.
      descent = std::max(descent, static_cast<int>(std::ceil(-d * scales[f])));
    }
    // Pen positions first, for the width.
    std::vector<float> pen(codepoints.size());
    float x = 0;
    for (size_t i = 0; i < codepoints.size(); ++i) {
      const stbtt_fontinfo& info = open[faceOf[i]]->info;
      const int cp = static_cast<int>(codepoints[i]);
      // Kerning pairs exist only within one font, so a change of face gets none.
      if (i > 0 && faceOf[i - 1] == faceOf[i])
        x += scales[faceOf[i]] *
             stbtt_GetCodepointKernAdvance(&info, static_cast<int>(codepoints[i - 1]), cp);
      pen[i] = x;
      int advance = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&info, cp, &advance, &lsb);
      // Bold smears each glyph one pixel right but keeps its advance, as the desktop's
      // rasteriser does and as the layout measured the line.
      x += advance * scales[faceOf[i]];
    }
    // A fifth of the ascent, rounded up: 19 gives 4. The width grows by it, and by one for bold,
    // to leave room for the last glyph.
    const int slant = italic ? (ascent + 4) / 5 : 0;
    const int width = static_cast<int>(std::ceil(x)) + slant + (bold ? 1 : 0);
    const int height = ascent + descent;
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    std::vector<uint8_t> glyph;
    for (size_t i = 0; i < codepoints.size(); ++i) {
      const stbtt_fontinfo& info = open[faceOf[i]]->info;
      const float s = scales[faceOf[i]];
      const int cp = static_cast<int>(codepoints[i]);
      // A pen at 10.3 draws from column 10 with the outline shifted by 0.3, which keeps the
      // spacing even.
      const float shift = pen[i] - std::floor(pen[i]);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetCodepointBitmapBoxSubpixel(&info, cp, s, s, shift, 0, &x0, &y0, &x1, &y1);
      const int gw = x1 - x0, gh = y1 - y0;
      // Spaces have no bitmap; their advance is already in the pen positions.
      if (gw <= 0 || gh <= 0) continue;
      glyph.assign(static_cast<size_t>(gw) * gh, 0);
      stbtt_MakeCodepointBitmapSubpixel(&info, glyph.data(), gw, gh, gw, s, s, shift, 0, cp);
      const int left = static_cast<int>(std::floor(pen[i])) + x0;
      // y0 counts down from the baseline and is negative above it, while the baseline lies ascent
      // rows below the top.
      const int top = ascent + y0;
      for (int gy = 0; gy < gh; ++gy) {
        const int py = top + gy;
        if (py < 0 || py >= height) continue;
        // Italic: rows above the baseline move right.
        const int lean = slant > 0 ? slant * (height - py) / height : 0;
        for (int gx = 0; gx < gw; ++gx) {
          const uint8_t c = glyph[static_cast<size_t>(gy) * gw + gx];
          for (int b = 0; b <= (bold ? 1 : 0); ++b) {
            const int px = left + gx + lean + b;
            if (px < 0 || px >= width) continue;
            uint8_t& dst = coverage[static_cast<size_t>(py) * width + px];
            // The larger value wins, so overlapping glyphs and the bold copy never erase ink
            // already there.
            dst = std::max(dst, c);
          }
        }
      }
    }
    out.width = width;
    out.height = height;
    out.rgba.assign(coverage.size() * 4, 255);
    for (size_t p = 0; p < coverage.size(); ++p) out.rgba[p * 4 + 3] = coverage[p];
    return true;
  }

 private:
  // A failure is stored as null, so a bad path is read and logged only once. Faces are held by
  // pointer, so those handed out stay valid as the map grows.
  Face* Open(std::string_view file) {
    std::string path(file);
    if (auto it = faces_.find(path); it != faces_.end()) return it->second.get();
    std::unique_ptr<Face> face;
    std::ifstream in(path, std::ios::binary);
    if (in) {
      face = std::make_unique<Face>();
      face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      const int offset = stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
      if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) face.reset();
    }
    if (!face) Log::Error("text: cannot open font " + path);
    Face* result = face.get();
    faces_[path] = std::move(face);
    return result;
  }

  std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
};

}  // namespace

std::unique_ptr<TextRasteriser> MakeStbTextRasteriser() {
  return std::make_unique<StbTextRasteriser>();
}

}  // namespace engine
