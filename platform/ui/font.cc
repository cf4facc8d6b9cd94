/*
 * Measures text from font files through stb_truetype and converts between UTF-8 and code points.
 * LoadFontFile reads a file and hands its bytes to FromBytes, which checks them and fills Impl
 * with metrics in font units. The measuring methods then scale those by size over units per em, so
 * one loaded font serves every size.
 */
#include "platform/ui/font.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/core/json_text.h"
#include "platform/core/log.h"

namespace engine {

struct Font::Impl {
  stbtt_fontinfo info{};
  int ascent = 0;
  int descent = 0;
  int lineGap = 0;
  float unitsPerEm = 1;  // font units per em
  // Advances in font units by code point, independent of size. Mutable because Advance is const
  // yet fills it on first use.
  mutable std::unordered_map<char32_t, int> advances;
};

Font::Font(std::string name) : Object(std::move(name)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::string name, std::vector<uint8_t> bytes,
                                      std::string_view label) {
  // stb_truetype trusts the tables it reads; refuse what is plainly not a font
  // before handing it over.
  if (bytes.size() < 12) {
    Log::Error("font: " + std::string(label) + " is too short to be a font");
    return nullptr;
  }
  auto font = std::shared_ptr<Font>(new Font(std::move(name)));
  // The bytes must reach their final place before stbtt_InitFont, since info keeps a pointer into
  // them; bytes_ must not be changed afterwards.
  font->bytes_ = std::move(bytes);
  font->impl_ = std::make_unique<Impl>();
  const unsigned char* data = font->bytes_.data();
  int offset = stbtt_GetFontOffsetForIndex(data, 0);
  // stb_truetype answers a negative offset for data it does not recognise, so the sign is tested
  // before the cast to size_t.
  if (offset < 0 || static_cast<size_t>(offset) >= font->bytes_.size() ||
      !stbtt_InitFont(&font->impl_->info, data, offset)) {
    Log::Error("font: " + std::string(label) + " is not a TrueType or OpenType font");
    return nullptr;
  }
  Impl& impl = *font->impl_;
  stbtt_GetFontVMetrics(&impl.info, &impl.ascent, &impl.descent, &impl.lineGap);
  float scale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.0f);
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(scale > 0)) {
    Log::Error("font: " + std::string(label) + " has no em size");
    return nullptr;
  }
  // The scale maps one em to one pixel, so its inverse is the em size: 1/2048 gives 2048 units.
  impl.unitsPerEm = 1.0f / scale;
  return font;
}

float Font::Advance(char32_t codepoint, float fontSize) const {
  auto it = impl_->advances.find(codepoint);
  if (it == impl_->advances.end()) {
    // Glyph 0 is the font's default glyph, which FindGlyphIndex answers for missing ones.
    int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
    int advance = 0;
    int lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &lsb);
    it = impl_->advances.emplace(codepoint, advance).first;
  }
  // In a font of 2048 units per em, an advance of 1024 at size 16 comes to 8 pixels.
  return it->second * fontSize / impl_->unitsPerEm;
}

bool Font::HasGlyph(char32_t codepoint) const {
  return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint)) != 0;
}

float Font::Ascent(float fontSize) const {
  return impl_->ascent * fontSize / impl_->unitsPerEm;
}
float Font::Descent(float fontSize) const {
  return impl_->descent * fontSize / impl_->unitsPerEm;
}
float Font::LineGap(float fontSize) const {
  return impl_->lineGap * fontSize / impl_->unitsPerEm;
}
float Font::LineHeight(float fontSize) const {
  // Descent is negative, so subtracting it adds its depth: ascent 16, descent -4 and gap 1 give
  // 21.
  return Ascent(fontSize) - Descent(fontSize) + LineGap(fontSize);
}

std::shared_ptr<Object> LoadFontFile(Runtime&, const std::filesystem::path& file,
                                     std::string_view path) {
  std::string text, error;
  if (!ReadFileText(file, kMaxFontFileBytes, text, error)) {
    Log::Error("font: " + error);
    return nullptr;
  }
  std::vector<uint8_t> bytes(text.begin(), text.end());
  std::string name(path);
  // The asset is named after the last part of its resource path: "fonts/a.ttf" becomes "a.ttf".
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  auto font = Font::FromBytes(std::move(name), std::move(bytes), file.string());
  if (font) font->file_ = file;
  return font;
}

// Reads the lead byte for the sequence length and its first bits, then takes six bits from each
// continuation byte. Every pass consumes at least one byte, so malformed input cannot stall the
// loop.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
      // The smallest code point that needs this length. Bytes C0 80 decode to 0, which is below
      // 0x80, and are refused as overlong.
      min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
      min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
      min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // After a broken sequence, reading resumes at the byte that broke it, which may start a
      // character: E2 41 gives U+FFFD and then "A". A complete but illegal sequence is skipped
      // whole, so ED A0 80 gives a single U+FFFD.
      i = ok ? j : std::max(j, i + 1);
      continue;
    }
    out.push_back(cp);
    i = j;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    // Surrogates and values past the Unicode range have no valid UTF-8 form, so the output stays
    // well formed by replacing them.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // U+20AC splits into 2, 0x02 and 0x2C, giving the bytes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace engine
