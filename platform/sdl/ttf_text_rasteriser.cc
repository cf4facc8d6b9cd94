/*
 * Draws a string into a tightly packed RGBA bitmap with SDL_ttf, falling back from face to face
 * for characters the first one lacks. Init must succeed before Rasterise does anything. Rasterise
 * gathers the fonts through a cache, Render splits the text into runs by face and joins their
 * images on one baseline, and the result is converted and copied out row by row. Opened fonts stay
 * open until the rasteriser is destroyed.
 */
#include "platform/sdl/ttf_text_rasteriser.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"

namespace engine {
namespace {

// Folds `v` into `h` in a way that depends on order, so size and style do not simply cancel or
// swap in FontKey.
uint64_t Mix(uint64_t h, uint64_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// Size and style belong to the key because an open TTF_Font carries one of each.
uint64_t FontKey(std::string_view file, int size, int style) {
  uint64_t h = std::hash<std::string_view>{}(file);
  return Mix(Mix(h, static_cast<uint64_t>(size)), static_cast<uint64_t>(style));
}

// The next code point of UTF-8 text at `i`, which moves past it; U+FFFD for a broken sequence.
uint32_t NextCodePoint(std::string_view text, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  // The lead byte's top bits give the number of bytes that follow. For C3 A9, C3 >> 5 is 6, so one
  // follows: C3 & 1F is 3, and 3 << 6 | 29 gives E9, the letter é.
  const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
    // Moves on by a single byte, so the caller's loop still ends and the next byte gets its own
    // chance to start a character.
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// The face that draws `cp`: the first that has it, else the first.
size_t FaceFor(std::span<TTF_Font* const> fonts, uint32_t cp) {
  // The order of the faces is their order of preference.
  for (size_t f = 0; f < fonts.size(); ++f)
    if (TTF_GlyphIsProvided32(fonts[f], cp)) return f;
  return 0;
}

class TtfTextRasteriser : public TextRasteriser {
 public:
  ~TtfTextRasteriser() override {
    // Fonts must be closed before TTF_Quit shuts the library down, and that is called only when
    // this object started it.
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    if (ownsTtf_) TTF_Quit();
  }

  bool Init() override {
    if (initialised_) return true;
    if (!TTF_WasInit()) {
      if (TTF_Init() != 0) {
        Log::Error(std::string("text: SDL_ttf failed to start: ") + TTF_GetError());
        return false;
      }
      ownsTtf_ = true;
    }
    initialised_ = true;
    return true;
  }

  // `out` is touched only once the pixels are ready; on false it keeps its old contents.
  bool Rasterise(std::span<const std::string_view> faces, int pixelSize, int style,
                 std::string_view text, TextBitmap& out) override {
    if (!initialised_) return false;
    open_.clear();
    // Faces that do not open are left out, so the face indices in Render count within open_, not
    // within `faces`.
    for (std::string_view f : faces)
      if (TTF_Font* font = OpenFont(f, pixelSize, style)) open_.push_back(font);
    if (open_.empty()) return false;
    SDL_Surface* rendered = Render(open_, text);
    if (!rendered) return false;
    // SDL names the format from the high byte down; on a little-endian machine the bytes lie in
    // memory as R, G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    const uint8_t* pixels = static_cast<const uint8_t*>(rgba->pixels);
    // SDL may pad its rows, so `pitch` can exceed w * 4; the output has no padding.
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(&out.rgba[static_cast<size_t>(y) * rgba->w * 4], pixels + y * rgba->pitch,
                  static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
  }

 private:
  TTF_Font* OpenFont(std::string_view file, int pixelSize, int style) {
    uint64_t key = FontKey(file, pixelSize, style);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // A font that failed once is not tried again, which keeps the error to one log line per key.
    if (badFonts_.count(key)) return nullptr;
    std::string path(file);
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
      Log::Error("text: cannot open font " + path + ": " + TTF_GetError());
      badFonts_[key] = true;
      return nullptr;
    }
    // Bit 1 is bold and bit 2 italic, so a style of 3 sets both.
    int ttfStyle = TTF_STYLE_NORMAL;
    if (style & 1) ttfStyle |= TTF_STYLE_BOLD;
    if (style & 2) ttfStyle |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(font, ttfStyle);
    fonts_[key] = font;
    return font;
  }

  // Renders `text` into one white-on-clear surface (caller frees), or null.
  SDL_Surface* Render(std::span<TTF_Font* const> fonts, std::string_view text) {
    const SDL_Color white{255, 255, 255, 255};
    // Runs of consecutive glyphs from one face; spaces stay with the run they are in.
    struct Run {
      size_t face, begin, end;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < text.size();) {
      const size_t begin = i;
      const uint32_t cp = NextCodePoint(text, i);
      // A space at the very start has no run to join and picks its face like any other character.
      // With "ab " followed by a character only face 1 has, the runs are "ab " and that character.
      size_t face = cp == ' ' && !runs.empty() ? runs.back().face : FaceFor(fonts, cp);
      if (!runs.empty() && runs.back().face == face)
        runs.back().end = i;
      else
        runs.push_back({face, begin, i});
    }
    // One run covers the whole text. Empty text makes no run, falls through with a width of 0 and
    // ends as null.
    if (runs.size() == 1) {
      std::string line(text);
      return TTF_RenderUTF8_Blended(fonts[runs[0].face], line.c_str(), white);
    }
    // Several faces: one baseline, the tallest ascent and descent among them.
    int ascent = 0, descent = 0, width = 0;
    std::vector<SDL_Surface*> pieces;
    for (const Run& run : runs) {
      TTF_Font* f = fonts[run.face];
      ascent = std::max(ascent, TTF_FontAscent(f));
      // SDL_ttf gives the descent as a negative number below the baseline.
      descent = std::max(descent, -TTF_FontDescent(f));
      std::string piece(text.substr(run.begin, run.end - run.begin));
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, piece.c_str(), white);
      // Null pieces are stored too, so pieces[k] keeps matching runs[k].
      pieces.push_back(s);
      if (s) width += s->w;
    }
    SDL_Surface* line = width > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, ascent + descent, 32,
                                                                   SDL_PIXELFORMAT_ARGB8888)
                                  : nullptr;
    // Clear pixels are white as well, so filtering at a glyph's edge does not mix in black.
    if (line) SDL_FillRect(line, nullptr, SDL_MapRGBA(line->format, 255, 255, 255, 0));
    int x = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
      SDL_Surface* s = pieces[k];
      if (!s) continue;
      if (line) {
        // Runs never overlap, so each is copied as it is, coverage included.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        // Lowers a shorter face to the common baseline: with a line ascent of 20 and a face ascent
        // of 15, its piece starts at y = 5.
        SDL_Rect at{x, ascent - TTF_FontAscent(fonts[runs[k].face]), s->w, s->h};
        SDL_BlitSurface(s, nullptr, line, &at);
      }
      x += s->w;
      // Reached without a line surface too, so the pieces are freed even when it could not be
      // made.
      SDL_FreeSurface(s);
    }
    return line;
  }

  bool initialised_ = false;
  bool ownsTtf_ = false;
  std::unordered_map<uint64_t, TTF_Font*> fonts_;
  std::unordered_map<uint64_t, bool> badFonts_;
  // Scratch list refilled by each Rasterise; the fonts in it belong to fonts_.
  std::vector<TTF_Font*> open_;
};

}  // namespace

std::unique_ptr<TextRasteriser> MakeTtfTextRasteriser() {
  return std::make_unique<TtfTextRasteriser>();
}

}  // namespace engine
