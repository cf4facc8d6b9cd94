/*
 * Turns a UTF-8 string into measured, wrapped lines, with metrics from the label's own font, else
 * the default fonts, else rough estimates. Layout splits the text for a given size and width; the
 * preferred sizes, the best-fit search and the drawn lines all go through it. The drawn size and
 * lines are cached behind Refresh, which compares a key of the inputs on each read, so setters
 * invalidate nothing. A new setting that affects the lines must therefore join that key.
 */
#include "platform/ui/text.h"

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

// Scripts written without spaces between words: a line may break before any of
// their characters. Hangul is included, as wrapping mid-word is usual there too.
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) ||  // Hangul Jamo
         (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // CJK extensions
}

// U+3000, the ideographic space, also lies in BreaksAnywhere's range: after a word Layout takes it
// as spacing, but as a paragraph's first character it is a word of its own.
bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

std::u32string_view TrimTrailingSpaces(std::u32string_view s) {
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Font* Text::GetFont() const {
  return font_.Get();
}
void Text::SetFont(Font* font) {
  font_.Reset(font);
}

float Text::MeasureWidth(std::u32string_view text, float fontSize) const {
  Font* font = font_.Get();
  const auto* faces = font ? nullptr : &UiSystem::Of(GetRuntime()).DefaultFonts();
  float w = 0;
  for (char32_t c : text) {
    if (font != nullptr) {
      w += font->Advance(c, fontSize);
    } else if (!faces->empty()) {
      // The face that draws the glyph, as the renderer picks it.
      const Font* face = faces->front().get();
      // The first face in list order that has the glyph wins; when none has it, the front face
      // supplies the advance.
      for (const auto& f : *faces)
        if (f->HasGlyph(c)) {
          face = f.get();
          break;
        }
      w += face->Advance(c, fontSize);
    } else {
      // Without a font: a rough half-em for alphabetic text, a full em for CJK.
      w += fontSize * (BreaksAnywhere(c) ? 1.0f : 0.5f);
    }
  }
  return w;
}

float Text::LineHeight(float fontSize) const {
  // One height serves the whole line, even if its glyphs come from several default faces: the
  // front face decides. Without fonts, size 20 gives 23.
  if (Font* font = font_.Get()) return font->LineHeight(fontSize);
  const auto& faces = UiSystem::Of(GetRuntime()).DefaultFonts();
  if (!faces.empty()) return faces.front()->LineHeight(fontSize);
  return fontSize * 1.15f;
}

float Text::LinesHeight(size_t lineCount, float fontSize) const {
  if (lineCount == 0) return 0;
  // Line spacing stretches the gaps, not the first line: at size 20 without fonts and with spacing
  // 2, three lines take 23 + 2 * 46 = 115.
  return LineHeight(fontSize) + static_cast<float>(lineCount - 1) * LineAdvance(fontSize);
}

std::vector<TextLine> Text::Layout(float fontSize, float wrapWidth) const {
  std::u32string all = DecodeUtf8(text_);
  std::vector<TextLine> lines;
  auto emit = [&](std::u32string_view line) {
    // The line's text keeps its trailing spaces; they are left out of the width alone.
    std::u32string_view trimmed = TrimTrailingSpaces(line);
    lines.push_back({EncodeUtf8(line), MeasureWidth(trimmed, fontSize)});
  };

  size_t start = 0;
  // The bound is inclusive so that empty text yields one empty line, and "a\n" yields "a" and an
  // empty line after it.
  while (start <= all.size()) {
    size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    std::u32string_view para(all.data() + start, end - start);
    if (!para.empty() && para.back() == U'\r') para.remove_suffix(1);

    if (wrapWidth < 0) {
      emit(para);
    } else {
      std::u32string line;
      size_t i = 0;
      while (i < para.size()) {
        // The next word: one character of a script that breaks anywhere, or a run
        // of other characters; then the spaces after it.
        size_t j = i;
        if (BreaksAnywhere(para[j])) {
          ++j;
        } else {
          while (j < para.size() && !IsSpace(para[j]) && !BreaksAnywhere(para[j])) ++j;
        }
        // A paragraph that starts with a space gives an empty word here, but k still moves past
        // the spaces, so the loop advances.
        size_t k = j;
        while (k < para.size() && IsSpace(para[k])) ++k;
        std::u32string_view word = para.substr(i, j - i);
        std::u32string_view spaces = para.substr(j, k - j);
        i = k;

        std::u32string candidate = line;
        candidate.append(word);
        // At size 10 without fonts, "hello world" measures 55: with a wrap width of 50, "hello "
        // is emitted with width 25 and "world" starts the next line.
        if (!line.empty() && MeasureWidth(TrimTrailingSpaces(candidate), fontSize) > wrapWidth) {
          emit(line);
          line.clear();
        }
        if (line.empty() && MeasureWidth(word, fontSize) > wrapWidth) {
          // A word wider than the line is cut where it no longer fits (at least
          // one character per line).
          for (char32_t c : word) {
            std::u32string next = line + c;
            // The check for a non-empty line guarantees progress when even one character is too
            // wide. At size 10 without fonts and width 12, "abcde" becomes "ab", "cd" and "e"; the
            // last piece stays open for the next word.
            if (!line.empty() && MeasureWidth(next, fontSize) > wrapWidth) {
              emit(line);
              line.clear();
            }
            line.push_back(c);
          }
        } else {
          line.append(word);
        }
        line.append(spaces);
      }
      // Also runs for an empty paragraph, which keeps blank lines in the result.
      emit(line);
    }
    if (end == all.size()) break;
    start = end + 1;
  }
  return lines;
}

float Text::PreferredWidth() const {
  float w = 0;
  for (auto& line : Layout(static_cast<float>(fontSize_), -1)) w = std::max(w, line.width);
  return w;
}

float Text::PreferredHeight() const {
  float wrap = -1;
  const RectTransform* rect = GetRectTransform();
  if (horizontalOverflow_ == HorizontalWrapMode::Wrap && rect != nullptr) wrap = rect->GetSize().x;
  auto lines = Layout(static_cast<float>(fontSize_), wrap);
  return LinesHeight(lines.size(), static_cast<float>(fontSize_));
}

bool Text::Fits(float fontSize, Vec2 box) const {
  bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
  auto lines = Layout(fontSize, wrap ? box.x : -1);
  // The small slack keeps float rounding from rejecting a box that is exactly as high as the text.
  if (LinesHeight(lines.size(), fontSize) > box.y + 0.001f) return false;
  // Wrapped lines need no width check, as Layout has already broken them to the box; a single
  // character wider than the box is accepted.
  if (!wrap)
    for (auto& l : lines)
      if (l.width > box.x + 0.001f) return false;
  return true;
}

int Text::ComputeEffectiveFontSize() const {
  const RectTransform* rect = GetRectTransform();
  if (!resizeTextForBestFit_ || rect == nullptr) return fontSize_;
  Vec2 box = rect->GetSize();
  // Reversed or negative limits still give a valid range: a minimum of 40 with a maximum of 10
  // searches just size 10.
  int lo = std::max(0, std::min(resizeTextMinSize_, resizeTextMaxSize_));
  int hi = std::max(lo, resizeTextMaxSize_);
  if (Fits(static_cast<float>(hi), box)) return hi;
  // Largest fitting size by bisection: fitting only gets harder as the size grows.
  int best = lo;
  // With limits 10 and 40 and 23 as the largest fit, the sizes tried after 40 are 24, 16, 20, 22
  // and 23. If nothing fits, best stays at the minimum.
  int a = lo;
  int b = hi - 1;
  while (a <= b) {
    int mid = a + (b - a) / 2;
    if (Fits(static_cast<float>(mid), box)) {
      best = mid;
      a = mid + 1;
    } else {
      b = mid - 1;
    }
  }
  return best;
}

void Text::Refresh() const {
  const RectTransform* rect = GetRectTransform();
  const Font* font = font_.Get();
  const int fontId = font ? font->GetInstanceId() : 0;
  // The default faces count towards the key just for labels without a font of their own, since
  // others are not measured with them.
  const size_t faces = font ? 0 : UiSystem::Of(GetRuntime()).DefaultFonts().size();
  const Vec2 box = rect != nullptr ? rect->GetSize() : Vec2(0, 0);
  const LayoutKey& k = cachedKey_;
  if (cached_ && k.text == text_ && k.fontId == fontId && k.defaultFaces == faces &&
      k.fontSize == fontSize_ && k.minSize == resizeTextMinSize_ &&
      k.maxSize == resizeTextMaxSize_ && k.lineSpacing == lineSpacing_ && k.box == box &&
      k.hasRect == (rect != nullptr) && k.bestFit == resizeTextForBestFit_ &&
      k.horizontal == horizontalOverflow_ && k.vertical == verticalOverflow_)
    return;
  cachedKey_ = LayoutKey{text_,
                         fontId,
                         faces,
                         fontSize_,
                         resizeTextMinSize_,
                         resizeTextMaxSize_,
                         lineSpacing_,
                         box,
                         rect != nullptr,
                         resizeTextForBestFit_,
                         horizontalOverflow_,
                         verticalOverflow_};
  cachedSize_ = ComputeEffectiveFontSize();
  const float size = static_cast<float>(cachedSize_);
  float wrap = -1;
  if (horizontalOverflow_ == HorizontalWrapMode::Wrap && rect != nullptr) wrap = box.x;
  cachedLines_ = Layout(size, wrap);
  // Whole lines are dropped from the end. At size 20 without fonts and with spacing 1, a box 50
  // high keeps two lines (46) and not a third (69); a box lower than the first line keeps none.
  if (verticalOverflow_ == VerticalWrapMode::Truncate && rect != nullptr) {
    size_t keep = 0;
    while (keep < cachedLines_.size() && LinesHeight(keep + 1, size) <= box.y + 0.001f) ++keep;
    cachedLines_.resize(keep);
  }
  cached_ = true;
}

int Text::GetEffectiveFontSize() const {
  Refresh();
  return cachedSize_;
}

// The reference leads into the cache, so a later read after a change rewrites the lines behind it.
const std::vector<TextLine>& Text::GetLines() const {
  Refresh();
  return cachedLines_;
}

void Text::Fields(FieldVisitor& visit) {
  Graphic::Fields(visit);
  visit("text", text_);
  visit("font", font_);
  visit("fontSize", fontSize_);
  visit("fontStyle", fontStyle_);
  visit("alignment", alignment_);
  visit("lineSpacing", lineSpacing_);
  visit("horizontalOverflow", horizontalOverflow_);
  visit("verticalOverflow", verticalOverflow_);
  visit("resizeTextForBestFit", resizeTextForBestFit_);
  visit("resizeTextMinSize", resizeTextMinSize_);
  visit("resizeTextMaxSize", resizeTextMaxSize_);
  visit("supportRichText", supportRichText_);
}

}  // namespace engine
