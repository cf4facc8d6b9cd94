// Font: a TrueType or OpenType font asset (".ttf", ".otf", ".ttc" under the
// resources), read for measuring text: advance widths, ascent, descent and line
// gap. The backend rasterises from the same file. Sizes are pixels per em.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class Runtime;

class Font : public Object {
 public:
  // Null (after one log line naming `label`) when the bytes are not a font.
  static std::shared_ptr<Font> FromBytes(std::string name, std::vector<uint8_t> bytes,
                                         std::string_view label = "font");
  ~Font() override;

  // The advance of one character; a character the font lacks advances by the
  // font's default glyph.
  float Advance(char32_t codepoint, float fontSize) const;
  bool HasGlyph(char32_t codepoint) const;
  // Above the baseline (positive), below it (negative), and the gap between lines.
  float Ascent(float fontSize) const;
  float Descent(float fontSize) const;
  float LineGap(float fontSize) const;
  // Baseline to baseline: ascent − descent + line gap.
  float LineHeight(float fontSize) const;

  const std::vector<uint8_t>& GetData() const { return bytes_; }
  // Where it was loaded from (empty when made from bytes).
  const std::filesystem::path& GetFilePath() const { return file_; }

 private:
  struct Impl;
  explicit Font(std::string name);
  friend std::shared_ptr<Object> LoadFontFile(Runtime&, const std::filesystem::path&,
                                              std::string_view);

  std::vector<uint8_t> bytes_;
  std::filesystem::path file_;
  std::unique_ptr<Impl> impl_;
};

// Font files larger than this are not read.
inline constexpr std::uintmax_t kMaxFontFileBytes = 64u << 20;

// The resource loader of font files: null (after one log line) for a file that is
// not a regular file, is larger than kMaxFontFileBytes, or is not a font.
std::shared_ptr<Object> LoadFontFile(Runtime& runtime, const std::filesystem::path& file,
                                     std::string_view path);

// UTF-8 to code points; a malformed sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
