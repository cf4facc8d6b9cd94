/*
 * Exercises UTF-8 decoding, font metrics, line layout and font loading against a real font found
 * on the machine. The fixture copies that font into a temporary resource folder, loads it by
 * resource name and puts it on a label inside a canvas. Expected widths are summed from the
 * advances of the same font, so the checks hold whichever file was found. Tests that need a font
 * skip when there is none, and the folder goes away in the teardown.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/register.h"
#include "platform/scene/resources.h"
#include "platform/ui/font.h"
#include "platform/ui/register.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
  // A hex escape swallows every hex digit after it, so the byte strings are split before a
  // following "b" or "A"; joined, "\xFFb" would be read as one escape. A broken sequence yields
  // one U+FFFD however many of its bytes are present: the two bytes E7 89 give one, not two.
  struct Case {
    const char* label;
    std::string bytes;
    std::u32string expected;
  } cases[] = {
      {"ascii", "A!", U"A!"},
      {"Chinese", "\xE7\x89\x9B!", U"\u725B!"},
      {"Korean", "\xEC\x95\x88", U"\uC548"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"stray byte",
       "a\xFF"
       "b",
       U"a\uFFFD"
       "b"},
      {"cut short", "\xE7\x89", U"\uFFFD"},
      {"cut short before ascii",
       "\xE7\x89"
       "A",
       U"\uFFFD"
       "A"},
      {"overlong", "\xC0\xAF", U"\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.expected);
    // Only well-formed input can make the round trip, since a replacement character no longer
    // tells which bytes it stood for.
    if (c.expected.find(U'\uFFFD') == std::u32string::npos) {
      EXPECT_EQ(EncodeUtf8(c.expected), c.bytes);
    }
  }
}

// Any font of this machine; the tests that need one skip without it.
fs::path FindSystemFont() {
  const fs::path preferred = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // The calls taking an error code don't throw, so a machine without the font folder gives an
  // empty path and the tests skip instead of failing.
  std::error_code ec;
  if (fs::is_regular_file(preferred, ec)) return preferred;
  if (!fs::is_directory("/usr/share/fonts", ec)) return {};
  for (auto it = fs::recursive_directory_iterator("/usr/share/fonts", ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    auto ext = it->path().extension().string();
    if (ext == ".ttf" || ext == ".otf") return it->path();
  }
  return {};
}

class TextMeasure : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fs::path system = FindSystemFont();
    // Skipping here leaves the test body out but still runs TearDown, with the root path empty;
    // that is why TearDown checks it before removing anything.
    if (system.empty()) GTEST_SKIP() << "no .ttf or .otf font under /usr/share/fonts";
    root = fs::temp_directory_path() / ("ui-fonts-" + std::to_string(::getpid()));
    fs::create_directories(root / "Fonts");
    // The copy keeps the extension of the font found, while the load below names the resource
    // without one, so .ttf and .otf files both work.
    fs::copy_file(system, root / "Fonts" / ("Test" + system.extension().string()),
                  fs::copy_options::overwrite_existing);
    rt->GetResources().SetRoot(root);
    font = rt->GetResources().Load<Font>("Fonts/Test");
    ASSERT_TRUE(font) << "could not load " << system;
    Canvas* canvas = MakeCanvas("Canvas");
    text = MakeRect("Label", canvas->GetTransform(), {0.5f, 0.5f}, {1000, 1000})
               .GetEntity()
               .AddComponent<Text>();
    text->SetFont(font.get());
    text->SetFontSize(20);
  }
  void TearDown() override {
    UiTest::TearDown();
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  // Plain sum of the advances, without kerning between pairs; the layout is expected to measure
  // the same way.
  float W(std::u32string_view s, float size = 20) const {
    float w = 0;
    for (char32_t c : s) w += font->Advance(c, size);
    return w;
  }

  fs::path root;
  // Held for the whole test, because the label is handed only the raw pointer.
  std::shared_ptr<Font> font;
  Text* text = nullptr;
};

TEST_F(TextMeasure, PreferredSizeComesFromTheFontMetrics) {
  EXPECT_GT(font->Ascent(20), 0);
  EXPECT_LT(font->Descent(20), 0);
  // The descent is negative, below the baseline, so subtracting it adds to the height.
  EXPECT_NEAR(font->LineHeight(20), font->Ascent(20) - font->Descent(20) + font->LineGap(20),
              1e-4f);
  EXPECT_NEAR(font->LineHeight(40), 2 * font->LineHeight(20), 1e-3f);

  text->SetText("Stage 12");
  EXPECT_NEAR(text->PreferredWidth(), W(U"Stage 12"), 1e-3f);
  EXPECT_GT(font->Advance(U'W', 20), font->Advance(U'i', 20));
  text->SetFontSize(40);
  EXPECT_NEAR(text->PreferredWidth(), 2 * W(U"Stage 12"), 1e-2f);
  text->SetFontSize(20);

  // The last newline opens an empty third line that counts for the height. The first line takes
  // one line height and the other two take 1.5 each: 1 + 2 * 1.5 = 4 line heights.
  text->SetText("ab\nabcd\n");
  EXPECT_NEAR(text->PreferredWidth(), W(U"abcd"), 1e-3f);
  text->SetLineSpacing(1.5f);
  EXPECT_NEAR(text->PreferredHeight(), font->LineHeight(20) * (1 + 2 * 1.5f), 1e-3f);
}

TEST_F(TextMeasure, ChineseAndKoreanMeasureWithTheDefaultGlyphWhenMissing) {
  text->SetText("\xE6\x9C\xAA\xE5\x91\xBD\xE4\xB8\xAD..");  // 未命中..
  EXPECT_NEAR(text->PreferredWidth(), W(U"\u672A\u547D\u4E2D.."), 1e-3f);
  EXPECT_GT(text->PreferredWidth(), W(U".."));
  // Guarded because a font that does have these characters gives each its own advance.
  if (!font->HasGlyph(U'\u725B') && !font->HasGlyph(U'\uC548')) {
    // Both fall back to the same default glyph.
    EXPECT_EQ(font->Advance(U'\u725B', 20), font->Advance(U'\uC548', 20));
    EXPECT_GT(font->Advance(U'\u725B', 20), 0);
  }
}

TEST_F(TextMeasure, WrapsAtSpacesAndBetweenCjkCharacters) {
  text->SetText("aaa bbb ccc");
  // The width stops one "b" short of the second word, so each word gets its own line.
  auto lines = text->Layout(20, W(U"aaa bb"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "aaa ");
  // The space at the break stays in the line's text but not in its width, so it cannot push
  // aligned text aside.
  EXPECT_NEAR(lines[0].width, W(U"aaa"), 1e-3f);
  EXPECT_EQ(lines[2].text, "ccc");

  text->SetText("\xE7\x89\x9B\xE7\x89\x9B\xE7\x89\x9B\xE7\x89\x9B\xE7\x89\x9B");  // 牛 x5
  // Room for two and a half characters puts two on a line, and five characters make lines of 2, 2
  // and 1.
  lines = text->Layout(20, 2.5f * font->Advance(U'\u725B', 20));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "\xE7\x89\x9B\xE7\x89\x9B");

  // A word longer than the line is cut, one character at least per line.
  text->SetText("abcdef");
  lines = text->Layout(20, 1);
  EXPECT_EQ(lines.size(), 6u);
}

TEST_F(TextMeasure, BestFitShrinksToTheRectangleAndTruncationDropsLines) {
  text->SetText("LEVEL 12");
  RectTransform* r = text->GetRectTransform();
  // Wide enough for size 30 plus half a unit of slack. Size 31 would need about a thirtieth more
  // width, so the search must stop at 30 although the maximum is 60.
  r->SetSizeDelta({W(U"LEVEL 12", 30) + 0.5f, 1000});
  text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  text->SetResizeTextForBestFit(true);
  text->SetResizeTextMinSize(10);
  text->SetResizeTextMaxSize(60);
  EXPECT_EQ(text->GetEffectiveFontSize(), 30);
  // Nothing fits a 1 x 1 rectangle, and the size stops at the minimum.
  r->SetSizeDelta({1, 1});
  EXPECT_EQ(text->GetEffectiveFontSize(), 10);

  text->SetResizeTextForBestFit(false);
  text->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
  text->SetText("one\ntwo\nthree");
  // Two and a half line heights: the third line fits only in part and is dropped whole.
  r->SetSizeDelta({1000, font->LineHeight(20) * 2.5f});
  auto lines = text->GetLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "two");
  text->SetVerticalOverflow(VerticalWrapMode::Overflow);
  EXPECT_EQ(text->GetLines().size(), 3u);

  // The drawn lines are kept between frames; every input still reaches them.
  text->SetText("one two");
  EXPECT_EQ(text->GetLines().size(), 1u);
  // "one two" no longer fits in the width of "one t" and breaks at the space.
  r->SetSizeDelta({W(U"one t"), 1000});
  EXPECT_EQ(text->GetLines().size(), 2u) << "a narrower rectangle wraps";
  text->SetFontSize(10);
  EXPECT_EQ(text->GetLines().size(), 1u) << "a smaller size fits";
  text->SetFont(nullptr);
  // Each of the seven characters counts as half the font size: 7 * 10 * 0.5 = 35.
  EXPECT_NEAR(text->GetLines()[0].width, 7 * 10 * 0.5f, 1e-3f) << "measured without a font now";
}

TEST_F(UiTest, AFileThatIsNotAFontLoadsAsNothingWithOneLogLine) {
  rt->GetResources().SetRoot(fs::path(LONGSHOT_FIXTURES_DIR) / "ui" / "resources");
  LogCapture log;
  EXPECT_EQ(rt->GetResources().Load<Font>("Fonts/Broken"), nullptr);
  // Counted before the FromBytes call below, so only the failed load is measured.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("Broken.ttf", LogLevel::Error));
  EXPECT_EQ(Font::FromBytes("tiny", {1, 2, 3}), nullptr);
}

// Texts without a font measure glyph by glyph with the content's faces, each glyph
// from the first face that has it, as the window draws them.
TEST(DefaultFonts, ComeFromTheBuildListAndEachGlyphFromTheFirstFaceThatHasIt) {
  const fs::path latin = FindSystemFont();
  const fs::path cjk = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
  std::error_code ec;
  if (latin.empty() || !fs::is_regular_file(cjk, ec))
    GTEST_SKIP() << "needs a Latin and a CJK font";
  const fs::path root =
      fs::temp_directory_path() / ("ui-default-fonts-" + std::to_string(::getpid()));
  fs::create_directories(root / "resources" / "Fonts");
  fs::copy_file(latin, root / "resources" / "Fonts" / ("Latin" + latin.extension().string()),
                fs::copy_options::overwrite_existing);
  // Two of the four entries lead to no file, one by resource name and one by absolute path. The
  // stream is a temporary, closed at the end of this statement, so the list is complete on disk
  // before the runtime starts.
  std::ofstream(root / "build.json")
      << R"({"scenes": [], "fonts": ["Fonts/Missing", "Fonts/Latin", )"
      << "\"/nowhere/None.ttf\", \"" << cjk.string() << "\"]}";
  {
    // The enclosing block ends the runtime before its content folder is removed.
    RuntimeOptions o;
    o.contentDir = root;
    o.clock = std::make_shared<ManualClock>(0.1);
    Runtime rt(std::move(o));
    engine::RegisterRenderComponents(rt.Types());
    engine::RegisterRenderResources(rt);
    engine::RegisterUiComponents(rt.Types());
    engine::RegisterUiResources(rt);
    RegisterUiComponents(rt.Types());
    RegisterUiResources(rt);
    LogCapture log;
    const auto& faces = UiSystem::Of(rt).DefaultFonts();
    ASSERT_EQ(faces.size(), 2u) << "the two that load, in their order";
    EXPECT_TRUE(log.Contains("Missing"));
    EXPECT_TRUE(log.Contains("/nowhere/None.ttf"));
    EXPECT_EQ(&UiSystem::Of(rt).DefaultFonts(), &faces) << "read once";

    Entity* e = Entity::Create("Alert", /*rect=*/true);
    auto* text = e->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetText("\xe7\x89\x9b!");  // 牛!
    // If the first face had this character, the second would never be asked and the width check
    // below would prove nothing.
    ASSERT_FALSE(faces[0]->HasGlyph(U'\u725B'));
    EXPECT_NEAR(text->PreferredWidth(),
                faces[1]->Advance(U'\u725B', 40) + faces[0]->Advance(U'!', 40), 1e-3f);
    // The line height is the first face's, even though the wider glyph comes from the second.
    EXPECT_NEAR(text->PreferredHeight(), faces[0]->LineHeight(40), 1e-3f);
  }
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace engine::test
