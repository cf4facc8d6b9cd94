// Bad content never ends the program: a corpus of malformed files (wrong JSON types,
// numbers out of range, deep nesting, paths that leave the content folder), each
// reported with the file, the entity path and the field, and not loaded.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/scene/content.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "support/probe.h"

namespace engine {

// The numeric values are tied to the EnumNames table below, which pairs 0 with "Plain" and 1 with
// "Fancy". A new kind needs an entry there, and reordering the kinds means changing the numbers
// there too.
enum class SampleKind { Plain, Fancy };
template <>
struct EnumNames<SampleKind> {
  static constexpr EnumValueName values[] = {{0, "Plain"}, {1, "Fancy"}};
};

namespace test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// One field of every kind the readers know.
class Sample : public Component {
 public:
  // The range checks are judged against these types: `count` takes whole numbers from -2147483648
  // to 2147483647, and `speed` must fit a float although JSON numbers are read as doubles.
  int count = 0;
  float speed = 0;
  double weight = 0;
  // Content may give the mask as one number of bits or as a list of layers. The two forms fail
  // differently: "out of range" for the number, "unknown layer" for a list entry.
  LayerMask mask;
  Curve curve;
  SampleKind kind = SampleKind::Plain;
  std::vector<int> items;
  Event<> onFire;

  // The strings are the JSON keys and also the names quoted in error lines as "field 'curve'".
  // Renaming one breaks both the fixture files and the expected messages.
  void Fields(FieldVisitor& visit) override {
    visit("count", count);
    visit("speed", speed);
    visit("weight", weight);
    visit("mask", mask);
    visit("curve", curve);
    visit("kind", kind);
    visit("items", items);
    visit("onFire", onFire);
  }
  // Empty on purpose: it only gives `onFire` bindings a registered method to name, so that a
  // binding's argument can be checked.
  void Fire() {}
};

const fs::path kBad = fs::path(LONGSHOT_FIXTURES_DIR) / "bad_content";

class BadContent : public RuntimeTest {
 protected:
  // Registration has to come before any load. Text naming a type that is not registered is refused
  // as an unknown component type, which would hide the field error a test is looking for.
  void SetUp() override {
    RuntimeTest::SetUp();
    rt->Types().Register<Sample>("Sample");
    rt->Methods().Register<&Sample::Fire>("Sample.Fire");
  }

  // Loads `text` and expects it refused with every fragment among the error lines.
  void ExpectRefused(std::string_view text, const std::string& label,
                     const std::vector<std::string>& fragments) {
    // The capture is made before the load so that it sees the lines the load writes. `roots`
    // starts empty, so the later check also proves that no partly built entity is handed back.
    LogCapture log;
    std::vector<std::shared_ptr<Entity>> roots;
    EXPECT_FALSE(LoadContentText(*rt, text, label, nullptr, roots)) << label;
    EXPECT_TRUE(roots.empty()) << label;
    Check(log, label, fragments);
  }
  // Works like ExpectRefused, but the label in the log is the full path of the fixture, so Check
  // gets `file.string()` and not the bare name.
  void ExpectFileRefused(const std::string& name, const std::vector<std::string>& fragments) {
    LogCapture log;
    std::vector<std::shared_ptr<Entity>> roots;
    const fs::path file = kBad / name;
    EXPECT_FALSE(LoadContentFile(*rt, file, nullptr, roots)) << name;
    EXPECT_TRUE(roots.empty()) << name;
    Check(log, file.string(), fragments);
  }
  // Passes when at least one error carries the prefix "content: <label>: " and each fragment
  // occurs in some error line. Order and extra errors are not checked, so a fixture may report
  // more than a test lists.
  static void Check(const LogCapture& log, const std::string& label,
                    const std::vector<std::string>& fragments) {
    const auto errors = log.Texts(LogLevel::Error);
    EXPECT_TRUE(log.Contains("content: " + label + ": ", LogLevel::Error)) << label;
    for (const auto& f : fragments)
      EXPECT_TRUE(log.Contains(f, LogLevel::Error))
          << label << ": no error with " << f << "; got " << ::testing::PrintToString(errors);
    // The limit applies to every captured error, not only the expected ones. It is what makes the
    // huge inputs further down meaningful, since a message quoting the whole value would be far
    // over 400 characters.
    for (const auto& e : errors) EXPECT_LT(e.size(), 400u) << "a short line: " << e.substr(0, 200);
  }
};

TEST_F(BadContent, WrongJsonTypesAreReportedWithTheFieldNotThrown) {
  ExpectFileRefused("curve_key_type.scene.json",
                    {"entity 'Track': Sample: field 'curve': key 1: 'time' must be a number"});
  ExpectFileRefused("curve_tangent_type.prefab.json",
                    {"entity 'Ramp': Sample: field 'curve': key 0: 'inTangent' must be a number"});
  ExpectFileRefused("name_type.scene.json", {"entity 'Stage': 'name' must be a string"});
  // The entity path runs from the root, so a fault inside an override is reported at the entity it
  // applies to, 'Target1/Right', and not just at the place where the template is used.
  ExpectFileRefused("override_type.scene.json",
                    {"entity 'Target1/Right': Probe: 'enabled' must be true or false"});
  // The same faults anywhere a value is read.
  ExpectRefused(R"({"name": "A", "components": [{"type": "Sample", "curve": [{"time": 0}]}]})",
                "missing.json", {"field 'curve': key 0: needs \"time\" and \"value\""});
  // A curve key may also be a pair. Only the text up to the key index is pinned here, so the
  // wording after it is free to change.
  ExpectRefused(R"({"name": "A", "components": [{"type": "Sample", "curve": [[0, "1"]]}]})",
                "pair.json", {"field 'curve': key 0: "});
  // The entity in this file is valid, yet one unknown key at the top level is enough to refuse the
  // whole file.
  ExpectRefused(R"({"entities": [{"name": "A"}], "extra": {"deep": [1, 2]}})", "extra.json",
                {"unknown key 'extra'"});
  EXPECT_TRUE(Take().empty()) << "nothing in a bad file ever runs";
}

TEST_F(BadContent, NumbersOutsideTheFieldTypeAreRefused) {
  // One load must report all twelve faults, so the reader has to carry on after the first one.
  // Several values are chosen to look valid once cut to 32 bits: 4294967297 is 2^32 + 1 and would
  // become count 1, layer 1 or kind "Fancy"; 4294967305 would become layer 9; 4294967296 would
  // become an empty mask. The check must therefore happen before the value is narrowed.
  ExpectFileRefused("out_of_range.scene.json",
                    {"entity 'Huge': Sample: field 'count': 2500000000.0 is out of range",
                     "entity 'Vast': Sample: field 'count': 1e+308 is out of range",
                     "entity 'Wraps': Sample: field 'count': 4294967297 is out of range",
                     "entity 'Half': Sample: field 'count': expected a whole number, not 2.5",
                     "entity 'Fast': Sample: field 'speed': 1e+308 is out of range",
                     "entity 'Far': transform 'position': a number is out of range",
                     "entity 'Layered': unknown layer 4294967297",
                     "entity 'Masked': Sample: field 'mask': 4294967296 is out of range",
                     "entity 'Listed': Sample: field 'mask': unknown layer 4294967305",
                     "entity 'Kind': Sample: field 'kind': 4294967297 is out of range",
                     "entity 'Items': Sample: field 'items[2]': -3000000000 is out of range",
                     "entity 'Called': Sample: field 'onFire': binding 0: the argument "
                     "3000000000 is out of range"});
  // A number past a double's range is not even read.
  ExpectRefused(R"({"name": "A", "components": [{"type": "Sample", "weight": 1e400}]})",
                "overflow.json", {"not valid JSON", "number overflow"});
}

TEST_F(BadContent, NumbersInsideTheFieldTypeStillLoad) {
  std::vector<std::shared_ptr<Entity>> roots;
  LogCapture log;
  // Values sit at or near the edge of each type: the lowest and highest int, and 3.4e38 just under
  // the largest float. `4.0` has a decimal point but no fraction, so it counts as a whole number,
  // unlike the 2.5 refused above.
  ASSERT_TRUE(LoadContentText(*rt, R"({"name": "A", "components": [{"type": "Sample",
      "count": -2147483648, "speed": 3.4e38, "weight": 1e308, "mask": -1, "kind": "Fancy",
      "items": [2147483647, 4.0], "curve": [{"time": 0, "value": 1, "outTangent": 2}]}]})",
                              "good.json", nullptr, roots))
      << ::testing::PrintToString(log.Texts(LogLevel::Error));
  // The ASSERT above guards `roots[0]`; with an EXPECT there, a failed load would index an empty
  // vector here.
  auto* s = roots[0]->GetComponent<Sample>();
  EXPECT_EQ(s->count, -2147483648);
  EXPECT_FLOAT_EQ(s->speed, 3.4e38f);
  EXPECT_EQ(s->weight, 1e308);
  EXPECT_EQ(s->mask.bits, 0xFFFFFFFFu) << "-1 is every layer";
  EXPECT_EQ(s->kind, SampleKind::Fancy);
  EXPECT_THAT(s->items, ElementsAre(2147483647, 4));
  ASSERT_EQ(s->curve.Keys().size(), 1u);
  EXPECT_EQ(s->curve.Keys()[0].outTangent, 2.0f);
}

// A chain of entities `levels` deep, each the only child of the one above.
std::string EntityChain(int levels) {
  // Each entity adds two JSON levels, its object and its `children` list. EntityChain(2) gives
  // {"name": "E", "children": [{"name": "E", "children": []}]}, which is four JSON levels, and the
  // innermost list is empty.
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"name": "E", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

TEST_F(BadContent, DeepNestingIsRefusedBeforeAnythingRecurses) {
  {
    std::vector<std::shared_ptr<Entity>> roots;
    ASSERT_TRUE(LoadContentText(*rt, EntityChain(kMaxEntityDepth), "deepest.json", nullptr, roots));
    const Entity* e = roots[0].get();
    int levels = 1;
    // Counting starts at 1 for the root and adds one for each step down, so the result can be
    // compared directly with the limit.
    for (; e->GetChildCount() > 0; e = e->GetChild(0)) ++levels;
    EXPECT_EQ(levels, kMaxEntityDepth);
  }
  // One level more must fail on the entity limit and not on the JSON limit. That holds only while
  // kMaxJsonDepth leaves room for two JSON levels for each of these entities; keep this in mind
  // when changing either constant.
  ExpectRefused(EntityChain(kMaxEntityDepth + 1), "deeper.json",
                {"entities nested deeper than " + std::to_string(kMaxEntityDepth) + " levels"});
  // Far past the JSON limit, in entities and in a field value.
  ExpectRefused(EntityChain(20000), "chain.json",
                {"nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"});
  // 300000 brackets would exhaust the stack of a reader that recursed once per level. The value is
  // tried inside a field and then as the whole document, so the depth check cannot depend on where
  // the nesting starts.
  const std::string deepValue = std::string(300000, '[') + std::string(300000, ']');
  ExpectRefused(R"({"name": "A", "components": [{"type": "Sample", "curve": )" + deepValue + "}]}",
                "value.json", {"nested deeper than"});
  ExpectRefused(deepValue, "bare.json", {"nested deeper than"});
  // Within the JSON limit but far too big to show: the message holds a short prefix.
  std::string wide = "[7";
  // Ends as 50001 numbers in about 100000 characters, but only one level deep, so no depth limit
  // stops it.
  for (int i = 0; i < 50000; ++i) wide += ",7";
  wide += "]";
  // Three levels surround this value in the file (root object, entity list, entity), which makes
  // 903 in all. It must stay under kMaxJsonDepth, or the file would be refused before the layer is
  // looked at.
  const std::string nested = std::string(900, '[') + std::string(900, ']');
  ExpectRefused(R"({"entities": [{"name": "A", "layer": )" + wide + R"(},
                 {"name": "B", "layer": )" +
                    nested + R"(},
                 {"name": "C", "layer": ")" +
                    std::string(100000, 'x') + R"("}]})",
                "wide.json",
                {"entity 'A': unknown layer [", "entity 'B': unknown layer [[[",
                 "entity 'C': unknown layer \"xxx"});
  // The string is never closed, so the fault is found after 100000 characters; the parser's own
  // message has to stay short as well.
  ExpectRefused(std::string(R"({"name": ")") + std::string(100000, 'y'), "open.json",
                {"not valid JSON"});
}

TEST_F(BadContent, TemplatesCannotStackPastTheEntityDepth) {
  // A template 3 levels deep used at the deepest level still allowed for it, and one below.
  fs::path root = fs::temp_directory_path() / ("bad-content-" + std::to_string(::getpid()));
  fs::create_directories(root / "Prefabs");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything loads it.
  std::ofstream(root / "Prefabs" / "Tall.prefab.json") << EntityChain(3);
  rt->GetResources().SetRoot(root);
  // Writes `levels - 1` plain entities and puts the template's root at depth `levels`. As Tall is
  // three deep, its lowest entity lies at `levels + 2`: a chain of kMaxEntityDepth - 2 ends
  // exactly on the limit, and one of kMaxEntityDepth - 1 ends one past it.
  auto chainWithTemplate = [](int levels) {
    std::string text;
    for (int i = 1; i < levels; ++i) text += R"({"name": "E", "children": [)";
    text += R"({"template": "Prefabs/Tall"})";
    for (int i = 1; i < levels; ++i) text += "]}";
    return text;
  };
  std::vector<std::shared_ptr<Entity>> roots;
  // An EXPECT and not an ASSERT, because an ASSERT would leave the test before the temporary
  // folder is removed.
  EXPECT_TRUE(
      LoadContentText(*rt, chainWithTemplate(kMaxEntityDepth - 2), "fits.json", nullptr, roots));
  ExpectRefused(chainWithTemplate(kMaxEntityDepth - 1), "over.json",
                {"entities nested deeper than"});
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST_F(BadContent, ResourcePathsStayInTheResourceFolder) {
  ExpectFileRefused("path_escape.scene.json",
                    {"entity 'A': Probe: field 'other': no resource \"../../scenes/Main\"",
                     "entity 'B': Probe: field 'other': no resource \"/etc/passwd\"",
                     "entity 'C': Probe: field 'other': no resource",
                     "no template \"Prefabs/../../scenes/Main\""});
  LogCapture log;
  // The explicit lengths keep the embedded zero byte. Built from the bare literal, the last path
  // would stop at the zero and become "Prefabs/Pair", which is a good path and loads below.
  const std::string paths[] = {"../build", "/etc/passwd", "Prefabs\\Pair",
                               std::string("Pre\0fabs", 8), std::string("Prefabs/Pair\0.txt", 17)};
  for (const auto& path : paths) {
    // Cleared for each path, so that the "refused path" line has to come from this one.
    log.Clear();
    // The filter accepts any object, so an empty answer cannot come from a type mismatch.
    EXPECT_FALSE(rt->GetResources().LoadMatching(path, [](Object*) { return true; }));
    EXPECT_TRUE(log.Contains("refused path", LogLevel::Error)) << path;
  }
  EXPECT_TRUE(rt->GetResources().LoadTemplate("Prefabs/Pair")) << "good paths still load";
}

TEST_F(BadContent, DevicesAndOversizedTextAssetsAreRefused) {
  fs::path root = fs::temp_directory_path() / ("bad-text-" + std::to_string(::getpid()));
  fs::create_directories(root / "Data");
  // The link has an ordinary name inside the resource folder, but reading its target would go on
  // without end, so looking at the path text is not enough.
  fs::create_symlink("/dev/zero", root / "Data" / "Endless.bytes");
  // Creates the file and closes it within the statement; resize_file needs a file that already
  // exists.
  std::ofstream(root / "Data" / "Huge.bytes").put('x');
  // The size is 67108865 bytes, one more than 64 MiB.
  fs::resize_file(root / "Data" / "Huge.bytes", (64u << 20) + 1);  // sparse: costs no disk
  rt->GetResources().SetRoot(root);
  LogCapture log;
  EXPECT_FALSE(rt->GetResources().Load<TextAsset>("Data/Endless"));
  EXPECT_FALSE(rt->GetResources().Load<TextAsset>("Data/Huge"));
  EXPECT_TRUE(log.Contains("Huge.bytes", LogLevel::Error))
      << ::testing::PrintToString(log.Texts(LogLevel::Error));
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST_F(BadContent, ALoaderThatThrowsAnswersEmptyWithOneLogLine) {
  rt->GetResources().SetRoot(kBad / "resources");
  // The loader always throws. The exception must not reach the caller: it becomes an empty result
  // and a single line that holds both the file name and the exception's text.
  rt->GetResources().RegisterLoader(
      "boom", {".boom"},
      [](Runtime&, const fs::path&, std::string_view) -> std::shared_ptr<Object> {
        throw std::runtime_error("the bytes make no sense");
      });
  LogCapture log;
  EXPECT_FALSE(rt->GetResources().LoadMatching("Thing", [](Object*) { return true; }));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("Thing.boom", LogLevel::Error));
  EXPECT_TRUE(log.Contains("the bytes make no sense", LogLevel::Error));
}

TEST_F(BadContent, BuildListNamesStayInTheScenesFolder) {
  LogCapture log;
  // Bad entries do not fail the read. They are skipped one by one, and the valid names keep their
  // order.
  ASSERT_TRUE(rt->Scenes().ReadBuildList(kBad / "escape.build.json"));
  EXPECT_THAT(rt->Scenes().BuildList(), ElementsAre("Startup", "Main"));
  // The messages show names in escaped form, hence the doubled backslashes. The quotes around ".."
  // matter too: a bare .. would already match inside "../../x/evil".
  for (const char* name :
       {"../../x/evil", "/etc/passwd", "Sub/Stage", "..\\\\..\\\\evil", "\"..\""})
    EXPECT_TRUE(log.Contains(name, LogLevel::Error)) << name;
  EXPECT_EQ(log.Count(LogLevel::Error), 6u) << "one line for each skipped entry";
  // A list set in code is checked when a scene is loaded.
  rt->Scenes().SetBuildList({"../../x/evil"});
  log.Clear();
  // No operation is returned, so a caller must test for null before using the result. The one
  // scene counted below is the one that was open already.
  EXPECT_EQ(rt->Scenes().LoadSceneAsync(0), nullptr);
  EXPECT_TRUE(log.Contains("../../x/evil", LogLevel::Error));
  EXPECT_EQ(rt->Scenes().SceneCount(), 1) << "nothing opened";
}

TEST_F(BadContent, BadBuildListsKeepTheOldList) {
  // `auto` drops any reference, so this is a copy and the comparison below is not the list against
  // itself.
  auto before = rt->Scenes().BuildList();
  // These faults refuse the whole list, unlike a name that is a string but not allowed, which only
  // costs its own entry.
  for (const char* text :
       {R"({"scenes": [1]})", R"({"scenes": "Main"})", "[[[[", R"({"scenes": [["Main"]]})"}) {
    fs::path file = fs::temp_directory_path() / ("build-" + std::to_string(::getpid()) + ".json");
    // Closed at the end of the statement, so ReadBuildList sees the full text. The same file name
    // is used again on each pass, after the previous file has been removed.
    std::ofstream(file) << text;
    LogCapture log;
    EXPECT_FALSE(rt->Scenes().ReadBuildList(file)) << text;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << text;
    EXPECT_EQ(rt->Scenes().BuildList(), before) << text;
    fs::remove(file);
  }
  LogCapture log;
  EXPECT_FALSE(rt->Scenes().ReadBuildList("/dev/zero")) << "not a regular file";
  EXPECT_FALSE(rt->Scenes().ReadBuildList(kBad / "nowhere.json"));
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace test
}  // namespace engine
