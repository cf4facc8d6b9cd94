// CXml: loading and its scrambled fallback, saving, typed reads, text
// conversions, value elements and the byte scrambler.
#include "framework/c_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/scene/resources.h"
#include "support/file_size_limit.h"

using namespace sniper;

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::Quat;
using engine::Vec3;

const std::string kFixtures = std::string(LONGSHOT_FIXTURES_DIR) + "/framework/xml";

// Holds the characters without a terminating zero, so its size is the text's length in bytes.
std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// A fresh folder per test, removed afterwards; fixtures are copied in, never changed.
class XmlFilesTest : public ::testing::Test {
 protected:
  // The random number and the test name keep runs at the same time out of each other's folder. The
  // nested a/b is made here because copy_file creates no missing folders; Entries therefore lists
  // "a" as well.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("cxml-" + std::to_string(std::random_device{}()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "a" / "b");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Without copy options copy_file throws when the target exists, so a test has to give each copy
  // a new name.
  std::string Copy(const std::string& fixture, const std::string& to) {
    fs::copy_file(kFixtures + "/" + fixture, dir / to);
    return (dir / to).string();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

// Density is the stride: on seven bytes, 3 flips indexes 0, 3 and 6, and 7 flips only index 0.
// Zero and negative strides have to change nothing instead of looping forever or stepping
// backwards.
TEST(XmlScrambleTest, StridesChangeOnlyTheirBytesAndTwiceRestores) {
  const std::vector<uint8_t> original = Bytes("ABCDEFG");
  struct Row {
    int density;
    std::vector<size_t> changed;
  } rows[] = {{1, {0, 1, 2, 3, 4, 5, 6}}, {3, {0, 3, 6}}, {7, {0}}, {0, {}}, {-2, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.density);
    std::vector<uint8_t> bytes = original;
    EXPECT_EQ(&CXml::Encode(bytes, row.density), &bytes) << "in place";
    for (size_t i = 0; i < bytes.size(); ++i) {
      bool changed = std::find(row.changed.begin(), row.changed.end(), i) != row.changed.end();
      // Touched bytes are XORed with one constant, so a second pass with the same stride cancels
      // the first; the restore check below rests on this.
      EXPECT_EQ(bytes[i], changed ? static_cast<uint8_t>(original[i] ^ CXml::kMask) : original[i])
          << "byte " << i;
    }
    EXPECT_EQ(CXml::CopyEncode(original, row.density), bytes) << "the copy matches";
    CXml::Encode(bytes, row.density);
    EXPECT_EQ(bytes, original);
  }
  std::vector<uint8_t> none;
  EXPECT_TRUE(CXml::Encode(none, 1).empty());
  EXPECT_TRUE(CXml::CopyEncode(none, 1).empty());
}

TEST(XmlScrambleTest, DecodeUnscramblesUtf8TextAndAnswersNoneForNoBytes) {
  std::vector<uint8_t> bytes = CXml::CopyEncode(Bytes("<a>한글</a>"), 1);
  EXPECT_EQ(CXml::Decode(bytes), "<a>한글</a>");
  std::vector<uint8_t> none;
  EXPECT_FALSE(CXml::Decode(none));
  // The text overload takes the path of a scrambled file, the vector overload the bytes
  // themselves. An empty path and a file that does not exist both give no result.
  EXPECT_FALSE(CXml::Decode(std::string_view()));
  EXPECT_FALSE(CXml::Decode(std::string_view("/no/such/file.data")));
  // Bytes that are not UTF-8 decode to replacement characters, never to broken text.
  std::vector<uint8_t> bad = CXml::CopyEncode(std::vector<uint8_t>{'a', 0xFF, 'b'}, 1);
  // 0xFF cannot occur in UTF-8, so it becomes U+FFFD, which is EF BF BD. The literal is cut in two
  // because b is a hex digit and would be read as part of the last escape.
  EXPECT_EQ(CXml::Decode(bad),
            "a\xEF\xBF\xBD"
            "b");
}

// Only the last extension is replaced: c.tar.xml turns into c.tar.data, and the dot in the folder
// x.y does not count. A name without an extension gets .data appended, separators stay as written,
// and an empty path stays empty.
TEST(XmlScrambleTest, EncodeXmlPathSwapsTheExtensionForData) {
  EXPECT_EQ(CXml::EncodeXmlPath("a/b/c.xml"), "a/b/c.data");
  EXPECT_EQ(CXml::EncodeXmlPath("a\\b\\c.XML"), "a\\b\\c.data");
  EXPECT_EQ(CXml::EncodeXmlPath("c"), "c.data");
  EXPECT_EQ(CXml::EncodeXmlPath("x.y/c.tar.xml"), "x.y/c.tar.data");
  EXPECT_EQ(CXml::EncodeXmlPath(""), "");
}

TEST_F(XmlFilesTest, EncodeWithExtensionChangeLeavesOnlyTheScrambledCopyAndLoadReadsIt) {
  std::string xml = Copy("stage.xml", "a/b/c.xml");
  const std::vector<uint8_t> original = engine::files::ReadAllBytes(xml);
  ASSERT_TRUE(CXml::Encode(xml, true));
  EXPECT_FALSE(fs::exists(xml));
  const fs::path data = dir / "a/b/c.data";
  ASSERT_TRUE(fs::exists(data));
  EXPECT_EQ(engine::files::ReadAllBytes(data), CXml::CopyEncode(original, 1));

  // c.xml is gone at this point, so Load has to work out the name c.data itself and unscramble the
  // bytes before parsing.
  auto doc = CXml::Load(xml);
  ASSERT_TRUE(doc);
  EXPECT_EQ(CXml::GetAttributesValue(doc->Root(), "name"), "스테이지");

  // Scrambling the copy again in place gives back the plain text.
  ASSERT_TRUE(CXml::Encode(data.string(), false));
  EXPECT_EQ(engine::files::ReadAllBytes(data), original);
  // A source that already has the copy's name keeps its (scrambled) bytes.
  ASSERT_TRUE(CXml::Encode(data.string(), true));
  // Source and target are one path here, so deleting the source after writing, as happened to
  // c.xml above, would destroy the result.
  EXPECT_EQ(engine::files::ReadAllBytes(data), CXml::CopyEncode(original, 1));
  EXPECT_FALSE(CXml::Encode((dir / "missing.xml").string(), true));
}

TEST_F(XmlFilesTest, LoadFailuresAnswerNoneAndNameTheFile) {
  LogCapture log;
  EXPECT_FALSE(CXml::Load(std::string_view()));
  EXPECT_FALSE(CXml::Load((dir / "missing.xml").string()));
  EXPECT_EQ(log.Count(LogLevel::Info), 0u) << "a missing file without a copy is quiet";

  std::string broken = Copy("broken.xml", "broken.xml");
  EXPECT_FALSE(CXml::Load(broken));
  auto lines = log.Texts(LogLevel::Error);
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(lines[0].rfind("Error loading " + broken + ":\n", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("line 1"), std::string::npos) << "the parser's reason follows";

  // A broken scrambled copy reports the copy it read.
  log.Clear();
  std::string other = Copy("broken.xml", "other.xml");
  // This removes other.xml and so sends the next Load to other.data. Unscrambling succeeds but the
  // content is still malformed, so one parse error is expected.
  ASSERT_TRUE(CXml::Encode(other, true));
  EXPECT_FALSE(CXml::Load(other));
  ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  EXPECT_EQ(
      log.Texts(LogLevel::Error)[0].rfind("Error loading " + (dir / "other.data").string(), 0), 0u);
}

TEST_F(XmlFilesTest, SaveOverwritesOnlyAnExistingFile) {
  std::string xml = Copy("stage.xml", "stage.xml");
  auto doc = CXml::Load(xml);
  ASSERT_TRUE(doc);
  doc->Root().SetAttribute("count", "43");
  EXPECT_TRUE(CXml::Save(xml, &*doc));
  auto again = CXml::Load(xml);
  ASSERT_TRUE(again);
  EXPECT_EQ(CXml::GetAttributesValueInt(again->Root(), "count"), 43);
  EXPECT_EQ(CXml::GetChildVector(again->Root(), "spawn/position"), Vec3(1, 2, 3));

  const fs::path fresh = dir / "fresh.xml";
  // Save refuses a path where no file exists yet, and the refusal must not leave an empty file
  // behind.
  EXPECT_FALSE(CXml::Save(fresh.string(), &*doc));
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(CXml::Save(xml, nullptr));
}

TEST_F(XmlFilesTest, AFailedSaveOrEncodeKeepsTheOldParsableFile) {
  std::string xml = Copy("stage.xml", "stage.xml");
  const std::vector<uint8_t> original = engine::files::ReadAllBytes(xml);
  auto doc = CXml::Load(xml);
  ASSERT_TRUE(doc);
  doc->Root().SetAttribute("count", "43");

  LogCapture log;
  {
    // Every new copy of the file is cut short halfway.
    engine::test::FileSizeLimit limit(original.size() / 2);
    // The three calls are a save over the file, a scramble in place and a scramble into
    // stage.data. Each has to fail without touching stage.xml, so the new bytes must be complete
    // before they replace the old ones.
    EXPECT_FALSE(CXml::Save(xml, &*doc));
    EXPECT_FALSE(CXml::Encode(xml, false));
    EXPECT_FALSE(CXml::Encode(xml, true));
  }
  EXPECT_EQ(engine::files::ReadAllBytes(xml), original);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "stage.xml"}))
      << "no temporary and no scrambled copy";
  auto again = CXml::Load(xml);
  ASSERT_TRUE(again);
  // 42 is the value on disk; 43 exists only in the document in memory, whose save failed.
  EXPECT_EQ(CXml::GetAttributesValueInt(again->Root(), "count"), 42);
  const auto errors = log.Texts(LogLevel::Error);
  // One error per failed call, in call order: index 0 is the save and names stage.xml, index 2 is
  // the extension change and names stage.data, the file it was to write.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find(xml), std::string::npos) << errors[0];
  EXPECT_NE(errors[2].find((dir / "stage.data").string()), std::string::npos) << errors[2];
}

TEST(XmlLoadTest, TextResourcesBytesAndStrings) {
  const std::vector<uint8_t> bytes = engine::files::ReadAllBytes(kFixtures + "/stage.xml");
  engine::TextAsset asset("stage", bytes);
  auto fromAsset = CXml::Load(&asset);
  ASSERT_TRUE(fromAsset);
  EXPECT_EQ(CXml::GetChildInt(fromAsset->Root(), "rounds"), 12);
  EXPECT_TRUE(CXml::Load(std::span<const uint8_t>(bytes)));
  EXPECT_TRUE(CXml::LoadXml(std::string_view("<a>1</a>")));

  // The capture starts after the successful loads, so the zero count below covers only the null
  // and empty inputs.
  LogCapture log;
  EXPECT_FALSE(CXml::Load(static_cast<const engine::TextAsset*>(nullptr)));
  EXPECT_FALSE(CXml::Load(std::span<const uint8_t>()));
  EXPECT_FALSE(CXml::LoadXml(std::string_view()));
  EXPECT_EQ(log.Lines().size(), 0u);

  // UTF-8 bytes are logged as text before they are parsed.
  auto fromBytes = CXml::LoadXml(std::span<const uint8_t>(Bytes("<a>가</a>")));
  ASSERT_TRUE(fromBytes);
  EXPECT_EQ(CXml::GetValue(fromBytes->Root()), "가");
  EXPECT_TRUE(log.Contains("<a>가</a>"));

  EXPECT_FALSE(CXml::LoadXml(std::string_view("<a>")));
  EXPECT_TRUE(log.Contains("Error loading XML text:\n", LogLevel::Error));
}

class XmlReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = CXml::Load(kFixtures + "/stage.xml");
    ASSERT_TRUE(loaded);
    // The document is moved into the member before root is taken from it, so the node belongs to a
    // document that lives as long as the test.
    doc = std::move(*loaded);
    root = doc.Root();
  }
  engine::XmlDocument doc;
  engine::XmlNode root;
};

TEST_F(XmlReadTest, AttributesAsTypedValues) {
  LogCapture log;
  // Attribute booleans are read more loosely than element booleans: TRUE and 1 count as true here,
  // while GetChildBoolean accepts only exactly True.
  EXPECT_TRUE(CXml::GetAttributesValueBoolean(root, "boss")) << "TRUE";
  EXPECT_FALSE(CXml::GetAttributesValueBoolean(root, "night")) << "yes";
  EXPECT_TRUE(CXml::GetAttributesValueBoolean(root, "hard")) << "1";
  EXPECT_FLOAT_EQ(CXml::GetAttributesValueFloat(root, "gravity"), -1.5f);
  EXPECT_FLOAT_EQ(CXml::GetAttributesValueFloat(root, "scale"), 0) << "1e5 is not a plain decimal";
  EXPECT_EQ(CXml::GetAttributesValueInt(root, "count"), 42);
  EXPECT_EQ(CXml::GetAttributesValueInt(root, "padded"), 7);
  EXPECT_EQ(CXml::GetAttributesValueLong(root, "huge"), 0)
      << "only the 32-bit signed range is read";
  EXPECT_EQ(CXml::GetAttributesValueUInt(root, "count"), 42u);
  EXPECT_EQ(CXml::GetAttributesValueUInt(root, "negative"), 0u);
  EXPECT_EQ(CXml::GetAttributesValueInt(root, "missing"), 0);
  EXPECT_FALSE(CXml::GetAttributesValue(root, "missing"));
  EXPECT_FALSE(CXml::GetAttributesValue(engine::XmlNode(), "count"));
  // The search starts at the document node, one level above root, so the path has to name the
  // stage element first.
  EXPECT_EQ(CXml::GetChildAttributesValue(doc.Document(), "stage", "count"), "42");
}

TEST_F(XmlReadTest, ChildValuesAsTypedValues) {
  LogCapture log;
  EXPECT_EQ(CXml::GetChildValue(root, "spawn/offset"), "1,2,3");
  EXPECT_FALSE(CXml::GetChildValue(root, "nothing"));
  EXPECT_EQ(CXml::GetChildInt(root, "rounds"), 12);
  EXPECT_EQ(CXml::GetChildULong(root, "rounds"), 12u);
  EXPECT_EQ(CXml::GetChildInt(root, "empty"), 0);
  // The order matters: the reads so far have to be silent, and the label read that follows adds
  // the one warning the exact list below expects.
  EXPECT_EQ(log.Lines().size(), 0u) << "an empty text is not reported";
  EXPECT_EQ(CXml::GetChildInt(root, "label"), 0);
  EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"정수가 아닙니다. : abc"});
  // 9000000000 is above 2147483647, yet the element getter returns it whole; the attribute getter
  // of the same name answers 0 outside the 32-bit range.
  EXPECT_EQ(CXml::GetChildLong(root, "distance"), 9000000000LL);
  EXPECT_FLOAT_EQ(CXml::GetChildFloat(root, "speed"), 2.5f);
  EXPECT_TRUE(CXml::GetChildBoolean(root, "win"));
  EXPECT_FALSE(CXml::GetChildBoolean(root, "lose")) << "only exactly True";
  EXPECT_EQ(CXml::GetChildValueVector(root, "spawn/position"), Vec3(1, 2, 3));
  EXPECT_EQ(CXml::GetChildVector(root, "spawn/offset"), Vec3(1, 2, 3));
  // A missing element gives the neutral value of its type: zero for a vector, but w = 1 for a
  // quaternion, since four zeros are not a rotation.
  EXPECT_EQ(CXml::GetChildVector(root, "nothing"), Vec3(0));
  EXPECT_EQ(CXml::GetChildQuaternion(root, "spawn/rotation"), Quat(1, 0, 0, 0));
  EXPECT_EQ(CXml::GetChildValueQuaternion(root, "nothing"), Quat(1, 0, 0, 0));
}

TEST(XmlConvertTest, VectorsQuaternionsAndColours) {
  // A comma with a space after it separates once, but two spaces enclose an empty part: "1  3 4"
  // splits into 1, nothing, 3 and 4, so y is 0, z is 3 and the 4 is dropped. Missing parts are 0,
  // like z in "1,2".
  struct VecRow {
    std::optional<std::string_view> text;
    Vec3 expected;
  } vectors[] = {{"1 2 3", {1, 2, 3}},     {"1,2,3", {1, 2, 3}},      {"1, 2, 3", {1, 2, 3}},
                 {"1,2", {1, 2, 0}},       {"-0.5 4", {-0.5f, 4, 0}}, {"1  3 4", {1, 0, 3}},
                 {std::nullopt, {0, 0, 0}}};
  for (const auto& row : vectors)
    EXPECT_EQ(CXml::convertVector3(row.text), row.expected) << row.text.value_or("(none)");

  // The text lists x, y, z, w while the constructor takes w first, so "1,2,3" gives x 1, y 2, z 3
  // and w 0. An unreadable part is 0: in "(1, x, 1e5, 1)" both y and z drop to 0. Absent text
  // gives the identity instead.
  struct QuatRow {
    std::optional<std::string_view> text;
    Quat expected;  // w, x, y, z
  } quats[] = {{"(0, 0, 0, 1)", {1, 0, 0, 0}},
               {"0.5,0.5,0.5,0.5", {0.5f, 0.5f, 0.5f, 0.5f}},
               {"1,2,3", {0, 1, 2, 3}},
               {"(1, x, 1e5, 1)", {1, 1, 0, 0}},
               {std::nullopt, {1, 0, 0, 0}}};
  for (const auto& row : quats)
    EXPECT_EQ(CXml::convertQuaternion(row.text), row.expected) << row.text.value_or("(none)");

  // Colour channels are whole numbers out of 255, so 51 gives 51 / 255 = 0.2, and an omitted alpha
  // is 1. Alpha may also be a fraction taken as it is, like 0.5, whereas a red of 0.5 reads as 0.
  // An alpha that is present but unreadable gives 0, not 1.
  struct ColorRow {
    std::optional<std::string_view> text;
    engine::Color expected;
  } colors[] = {{"", engine::Color::White()},   {std::nullopt, engine::Color::White()},
                {"255 0 51", {1, 0, 0.2f, 1}},  {"255,255,255,51", {1, 1, 1, 0.2f}},
                {"0 0 0 0.5", {0, 0, 0, 0.5f}}, {"0.5 0 0 x", {0, 0, 0, 0}}};
  for (const auto& row : colors) {
    engine::Color c = CXml::convertColor(row.text);
    SCOPED_TRACE(std::string(row.text.value_or("(none)")));
    EXPECT_FLOAT_EQ(c.r, row.expected.r);
    EXPECT_FLOAT_EQ(c.g, row.expected.g);
    EXPECT_FLOAT_EQ(c.b, row.expected.b);
    EXPECT_FLOAT_EQ(c.a, row.expected.a);
  }
}

TEST(XmlWriteTest, ValueElementsReadBackThroughTheGetters) {
  engine::XmlWriter writer;
  writer.WriteStartElement("save");
  CXml::WriteNodeValue(&writer, "name", "스나이퍼");
  CXml::WriteNodeValue(&writer, "stage", 7);
  CXml::WriteNodeValue(&writer, "half", 0.5f);
  CXml::WriteNodeValue(&writer, "tiny", 1e-5f);
  CXml::WriteNodeValue(&writer, "position", Vec3(1.5f, -2, 0.1f));
  CXml::WriteNodeValue(&writer, "rotation", Quat(1, 0, 0.25f, 0));
  CXml::WriteNodeValue(&writer, "won", true);
  CXml::WriteNodeValue(&writer, "boxed", engine::Value::Box(2.25f));
  // Nothing without a writer, a column or a value.
  CXml::WriteNodeValue(nullptr, "lost", 1);
  CXml::WriteNodeValue(&writer, "", 1);
  CXml::WriteNodeValue(&writer, "none", static_cast<const char*>(nullptr));
  CXml::WriteNodeValue(&writer, "empty", engine::Value());
  writer.WriteEndDocument();
  ASSERT_TRUE(writer.Ok());

  auto doc = CXml::LoadXml(std::string_view(writer.ToString()));
  ASSERT_TRUE(doc);
  engine::XmlNode root = doc->Root();
  // Eight of the twelve calls write something; the four without a writer, a name or a value must
  // not leave an empty element behind.
  EXPECT_EQ(root.Children().size(), 8u);
  EXPECT_EQ(CXml::GetChildValue(root, "name"), "스나이퍼");
  EXPECT_EQ(CXml::GetChildInt(root, "stage"), 7);
  EXPECT_EQ(CXml::GetChildValue(root, "half"), "0.5");
  EXPECT_EQ(CXml::GetChildValue(root, "tiny"), "1E-05");
  EXPECT_FLOAT_EQ(CXml::GetChildFloat(root, "tiny"), 1e-5f);
  EXPECT_EQ(CXml::GetChildValue(root, "position"), "1.5,-2,0.1");
  EXPECT_EQ(CXml::GetChildVector(root, "position"), Vec3(1.5f, -2, 0.1f));
  // The text order is x, y, z, w, as convertQuaternion reads it, so the w of 1 that the
  // constructor takes first comes last.
  EXPECT_EQ(CXml::GetChildValue(root, "rotation"), "0,0.25,0,1");
  EXPECT_EQ(CXml::GetChildQuaternion(root, "rotation"), Quat(1, 0, 0.25f, 0));
  // This succeeds only if the writer spelled the value exactly True.
  EXPECT_TRUE(CXml::GetChildBoolean(root, "won"));
  EXPECT_EQ(CXml::GetChildValue(root, "boxed"), "2.25");
}

TEST(XmlWriteTest, FloatTextIsTheShortestThatReadsBack) {
  // The rows lie on both sides of the change in notation: 0.0001 stays plain while 0.00001 becomes
  // 1E-05, with a sign and two exponent digits. The largest float needs all eight digits of
  // 3.4028235 to read back.
  struct Row {
    float value;
    const char* text;
  } rows[] = {{0.5f, "0.5"},        {1e-5f, "1E-05"},
              {0.0001f, "0.0001"},  {100, "100"},
              {1234567, "1234567"}, {1e20f, "1E+20"},
              {-2.5f, "-2.5"},      {0, "0"},
              {0.1f, "0.1"},        {3.4028235e38f, "3.4028235E+38"}};
  for (const Row& row : rows) EXPECT_EQ(CXml::FloatText(row.value), row.text);
}

}  // namespace
