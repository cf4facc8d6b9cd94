// Text: a UTF-8 label. It measures and wraps itself with its font's metrics
// (preferred width and height, the lines as drawn, best-fit sizing), so layout
// and tests need no renderer; the backend draws the lines it reports.
#pragma once

#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_anchor.h"

namespace engine {

class Font;

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

template <>
struct EnumNames<HorizontalWrapMode> {
  static constexpr EnumValueName values[] = {{0, "Wrap"}, {1, "Overflow"}};
};
template <>
struct EnumNames<VerticalWrapMode> {
  static constexpr EnumValueName values[] = {{0, "Truncate"}, {1, "Overflow"}};
};
template <>
struct EnumNames<FontStyle> {
  static constexpr EnumValueName values[] = {
      {0, "Normal"}, {1, "Bold"}, {2, "Italic"}, {3, "BoldAndItalic"}};
};

struct TextLine {
  std::string text;  // UTF-8, without the break
  float width = 0;   // trailing spaces not counted
};

class Text : public Graphic {
 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  Font* GetFont() const;
  void SetFont(Font* font);
  int GetFontSize() const { return fontSize_; }
  void SetFontSize(int size) { fontSize_ = size < 0 ? 0 : size; }
  FontStyle GetFontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle style) { fontStyle_ = style; }
  TextAnchor GetAlignment() const { return alignment_; }
  void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
  float GetLineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing) { lineSpacing_ = spacing; }
  HorizontalWrapMode GetHorizontalOverflow() const { return horizontalOverflow_; }
  void SetHorizontalOverflow(HorizontalWrapMode mode) { horizontalOverflow_ = mode; }
  VerticalWrapMode GetVerticalOverflow() const { return verticalOverflow_; }
  void SetVerticalOverflow(VerticalWrapMode mode) { verticalOverflow_ = mode; }
  bool GetResizeTextForBestFit() const { return resizeTextForBestFit_; }
  void SetResizeTextForBestFit(bool on) { resizeTextForBestFit_ = on; }
  int GetResizeTextMinSize() const { return resizeTextMinSize_; }
  void SetResizeTextMinSize(int size) { resizeTextMinSize_ = size; }
  int GetResizeTextMaxSize() const { return resizeTextMaxSize_; }
  void SetResizeTextMaxSize(int size) { resizeTextMaxSize_ = size; }
  // Markup is shown as written: the headless toolkit does not parse rich text.
  bool GetSupportRichText() const { return supportRichText_; }
  void SetSupportRichText(bool on) { supportRichText_ = on; }

  // The widest line at the font size, without wrapping.
  float PreferredWidth() const;
  // The height of the lines at the font size, wrapped to the rectangle's width when wrapping.
  float PreferredHeight() const;
  // The size drawn: the font size, or with best fit the largest size between the
  // minimum and maximum whose lines fit the rectangle (the minimum if none does).
  int GetEffectiveFontSize() const;
  // The lines as drawn: at the effective size, wrapped when wrapping, without the
  // lines that do not fit when truncating. Kept until the text, its settings or its
  // rectangle's size change, so drawing a steady label allocates nothing.
  const std::vector<TextLine>& GetLines() const;

  // Measurement at any size; `wrapWidth` < 0 means no wrapping.
  std::vector<TextLine> Layout(float fontSize, float wrapWidth) const;
  float LineHeight(float fontSize) const;
  // Baseline to baseline, line spacing included.
  float LineAdvance(float fontSize) const { return LineHeight(fontSize) * lineSpacing_; }
  float LinesHeight(size_t lineCount, float fontSize) const;
  float MeasureWidth(std::u32string_view text, float fontSize) const;

  void Fields(FieldVisitor& visit) override;

 private:
  bool Fits(float fontSize, Vec2 box) const;
  int ComputeEffectiveFontSize() const;
  // Whatever the drawn lines depend on; the cache holds while it is unchanged.
  struct LayoutKey {
    std::string text;
    int fontId = 0;  // instance id, 0 without a font
    size_t defaultFaces = 0;
    int fontSize = 0, minSize = 0, maxSize = 0;
    float lineSpacing = 0;
    Vec2 box{0, 0};
    bool hasRect = false, bestFit = false;
    HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
    VerticalWrapMode vertical = VerticalWrapMode::Truncate;
    bool operator==(const LayoutKey&) const = default;
  };
  // Brings the cached size and lines up to date.
  void Refresh() const;

  std::string text_;
  Ref<Font> font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit_ = false;
  int resizeTextMinSize_ = 10;
  int resizeTextMaxSize_ = 40;
  bool supportRichText_ = false;

  mutable LayoutKey cachedKey_;
  mutable bool cached_ = false;
  mutable int cachedSize_ = 0;
  mutable std::vector<TextLine> cachedLines_;
};

}  // namespace engine
