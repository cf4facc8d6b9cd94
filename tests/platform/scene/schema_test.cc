/*
 * Checks the description of component types from two sides. One test registers a component with
 * known defaults and compares the rows DescribeTypes makes of it, then the table SchemaText prints
 * from them. The other turns the described defaults back into content and loads it, so that
 * description and loader cannot drift apart. Rows follow the order in which Fields visits the
 * members, and the expected list relies on that order.
 */
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/scene/content.h"
#include "platform/scene/schema.h"
#include "support/probe.h"

namespace engine {

// The gap between 0 and 3 makes a name looked up by position differ from one looked up by value:
// Ball is the second entry but has the value 3.
enum class SchemaShape { Box = 0, Ball = 3 };
template <>
struct EnumNames<SchemaShape> {
  static constexpr EnumValueName values[] = {{0, "Box"}, {3, "Ball"}};
};

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;

// Its defaults appear in the schema although the steps list is empty, so they have to be read from
// a Step made for the purpose, not from an element.
struct Step {
  std::string label = "go";
  float wait = 0.5f;
  void Fields(FieldVisitor& visit) {
    visit("label", label);
    visit("wait", wait);
  }
};

struct Limits {
  int low = -2;
  Vec2 range{1, 2};
  void Fields(FieldVisitor& visit) {
    visit("low", low);
    visit("range", range);
  }
};

// One field of every kind the content format has.
class Schematic : public Component {
 public:
  bool on = true;
  int count = 3;
  float speed = 0.25f;
  // The quotes inside the text check that the default is escaped as JSON.
  std::string title = "a \"b\"";
  Vec3 offset{1, 0, -1};
  Color tint{1, 0.5f, 0, 1};
  // Bits 0 and 5. The schema shows them as the layer names Default and UI, which is why
  // DescribeTypes is given the runtime's layers.
  LayerMask mask{(1u << 5) | 1u};
  // The line rises by 1 over a length of 1, so both keys show tangents of 1: [0, 0, 1, 1] and [1,
  // 1, 1, 1].
  Curve ease = Curve::Linear(0, 0, 1, 1);
  SchemaShape shape = SchemaShape::Ball;
  Ref<Transform> target;
  Event<> onDone;
  std::vector<float> weights{1, 2.5f};
  std::vector<Step> steps;
  Limits limits;

  void Fields(FieldVisitor& visit) override {
    visit("on", on);
    visit("count", count);
    visit("speed", speed);
    visit("title", title);
    visit("offset", offset);
    visit("tint", tint);
    visit("mask", mask);
    visit("ease", ease);
    visit("shape", shape);
    visit("target", target);
    visit("onDone", onDone);
    visit("weights", weights);
    visit("steps", steps);
    visit("limits", limits);
  }
};

using Schema = RuntimeTest;

TEST_F(Schema, EveryKindOfFieldIsListedWithItsTypeAndDefault) {
  rt->Types().Register<Schematic>("Schematic");
  const auto types = DescribeTypes(rt->Types(), &rt->Layers());
  auto it = std::find_if(types.begin(), types.end(),
                         [](const TypeSchema& t) { return t.name == "Schematic"; });
  ASSERT_NE(it, types.end());
  // The class is in an unnamed namespace, which appears as a segment of its own; moving the class
  // changes this text.
  EXPECT_EQ(it->qualified, "engine::test::(anonymous namespace)::Schematic");
  // A list of records gets a row for itself and one for each field of its element, marked "[]". A
  // single record such as limits gets only the dotted rows of its fields.
  EXPECT_THAT(
      it->fields,
      ElementsAre(FieldsAre("on", "bool", "true"), FieldsAre("count", "whole number", "3"),
                  FieldsAre("speed", "number", "0.25"), FieldsAre("title", "text", R"("a \"b\"")"),
                  FieldsAre("offset", "[x, y, z]", "[1, 0, -1]"),
                  FieldsAre("tint", "colour", "[1, 0.5, 0, 1]"),
                  FieldsAre("mask", "layer mask", R"(["Default", "UI"])"),
                  FieldsAre("ease", "curve", "[[0, 0, 1, 1], [1, 1, 1, 1]]"),
                  FieldsAre("shape", "one of Box, Ball", R"("Ball")"),
                  FieldsAre("target", "reference to Transform", "null"),
                  FieldsAre("onDone", "event list", "[]"),
                  FieldsAre("weights", "list of number", "[1, 2.5]"),
                  FieldsAre("steps", "list of records", "[]"),
                  FieldsAre("steps[].label", "text", R"("go")"),
                  FieldsAre("steps[].wait", "number", "0.5"),
                  FieldsAre("limits.low", "whole number", "-2"),
                  FieldsAre("limits.range", "[x, y]", "[1, 2]")));
  const std::string text = SchemaText(types);
  EXPECT_THAT(text, ::testing::HasSubstr("### Schematic\n\n| field | type | default |\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("| `title` | text | `\"a \\\"b\\\"\"` |\n"));
}

// What the schema shows is what the loader takes: every engine type, written with each of its
// fields at the default the schema gives, loads without a complaint.
TEST_F(Schema, EveryEngineTypeLoadsWithTheDefaultsItShows) {
  size_t checked = 0;
  for (const TypeSchema& type : DescribeTypes(rt->Types(), &rt->Layers())) {
    nlohmann::json component = {{"type", type.name}};
    for (const FieldSchema& field : type.fields) {
      // Names such as "steps[].wait" or "limits.low" describe places inside a record. They are not
      // keys of the component, and the loader would refuse them as unknown fields.
      if (field.name.find_first_of(".[") != std::string::npos) continue;
      // With exceptions switched off, a default that is only a summary and not JSON gives a
      // discarded value; that field is then left out of the component.
      auto value = nlohmann::json::parse(field.defaultValue, nullptr, false);
      if (value.is_discarded()) continue;  // "3 entries"
      component[field.name] = value;
    }
    // Chosen by the type's name alone, so a new type that needs a rect on its entity must have
    // Rect in its name or be added here.
    const bool ui = type.name.find("Rect") != std::string::npos;
    // The inner braces around component make a list with one element, the form the "components"
    // key takes.
    nlohmann::json entity = {{"name", "A"}, {"components", {component}}};
    if (ui) entity["rect"] = nlohmann::json::object();
    LogCapture log;
    std::vector<std::shared_ptr<Entity>> roots;
    EXPECT_TRUE(LoadContentText(*rt, entity.dump(), type.name, nullptr, roots))
        << type.name << ": " << ::testing::PrintToString(log.Texts(LogLevel::Error));
    ++checked;
  }
  // Without a lower bound, an empty or nearly empty type list would let the loop pass having
  // tested next to nothing.
  EXPECT_GT(checked, 20u);
}

}  // namespace
}  // namespace test
}  // namespace engine
