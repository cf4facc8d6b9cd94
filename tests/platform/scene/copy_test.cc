// Instantiate's field copy: every kind of field, references inside and outside the
// copied tree, event lists bound in content, templates nested in the copy.
#include <gmock/gmock.h>

#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/scene/content.h"
#include "support/probe.h"

namespace engine::test {

enum class Mode { Off, On, Auto };

}  // namespace engine::test

// A specialisation has to be declared in a namespace that encloses the template, which
// engine::test does not, so that namespace is closed first and reopened after. It must also come
// before Kinds::Fields visits a Mode.
template <>
struct engine::EnumNames<engine::test::Mode> {
  static constexpr EnumValueName values[] = {{0, "Off"}, {1, "On"}, {2, "Auto"}};
};

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// A record used as a list element. Its reference sits two levels below the component, so a copy
// that re-pointed only top-level references would leave foot aimed at the original's tree.
struct Leg {
  float length = 0;
  Ref<Transform> foot;
  void Fields(FieldVisitor& visit) {
    visit("length", length);
    visit("foot", foot);
  }
};

class Kinds : public Component {
 public:
  bool flag = false;
  // Set in code only: the field list of an original that has it differs from its copy's.
  bool extended = false;
  int extra = 0;
  int count = 0;
  float scale = 0;
  double precise = 0;
  std::string text;
  Vec2 v2{0};
  Vec3 v3{0};
  Vec4 v4{0};
  Quat turn{1, 0, 0, 0};
  Color tint;
  LayerMask mask;
  Curve curve;
  Mode mode = Mode::Off;
  Ref<Entity> target;
  Ref<Probe> probe;
  std::vector<Ref<Transform>> chain;
  std::vector<Leg> legs;
  Event<> onHit;

  void Fields(FieldVisitor& visit) override {
    visit("flag", flag);
    // When listed, this field comes second and moves the later ones down a place: count goes from
    // second to third. Pairing the two field lists by position would then put values into the
    // wrong fields.
    if (extended) visit("extra", extra);
    visit("count", count);
    visit("scale", scale);
    visit("precise", precise);
    visit("text", text);
    visit("v2", v2);
    visit("v3", v3);
    visit("v4", v4);
    visit("turn", turn);
    visit("tint", tint);
    visit("mask", mask);
    visit("curve", curve);
    visit("mode", mode);
    visit("target", target);
    visit("probe", probe);
    visit("chain", chain);
    visit("legs", legs);
    visit("onHit", onHit);
  }
  // Does nothing; it gives the bindings in kScene a method to name. The tests inspect the bindings
  // and do not fire the event.
  void Hit() {}
};

// Rig refers to itself, to entities below it, to Outside and to null, so each outcome of
// re-pointing occurs. The field's type decides what a path yields: "Outside" gives its Probe in
// one field and its Transform in another. 0.1 has no exact binary form, so a double passed through
// a float would change. The squares of turn add up to 0.95, so it is not of unit length as
// written.
constexpr const char* kScene = R"({"entities": [
  {"name": "Outside", "components": [{"type": "Probe", "label": "out"}, {"type": "Kinds"}]},
  {"name": "Root", "children": [
    {"name": "Rig",
     "components": [{"type": "Kinds", "flag": true, "count": -7, "scale": 0.1, "precise": 0.1,
       "text": "a text longer than a short string", "v2": [1, 2], "v3": [1, 2, 3],
       "v4": [1, 2, 3, 4], "turn": [0.1, 0.2, 0.3, 0.9], "tint": "#FF8000", "mask": ["Target"],
       "curve": [[0, 0], [1, 2, 0.5, 0.5]], "mode": "Auto",
       "target": {"ref": "Root/Rig/Foot"}, "probe": {"ref": "Outside"},
       "chain": [{"ref": "Root/Rig/Foot"}, {"ref": "Outside"}, null],
       "legs": [{"length": 2, "foot": {"ref": "Root/Rig/Nested/Left"}}],
       "onHit": [{"target": {"ref": "Root/Rig"}, "method": "Kinds.Hit", "argument": 3},
                 {"target": {"ref": "Outside"}, "method": "Kinds.Hit"}]}],
     "children": [
       {"name": "Foot", "active": false, "components": [{"type": "Probe", "label": "foot"}]},
       {"template": "Prefabs/Pair", "name": "Nested"}
     ]}
  ]}
]})";

class Copy : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The type and the method are registered before the load because kScene names both, and a
    // component type the runtime does not know makes the load fail.
    rt->Types().Register<Kinds>("Kinds");
    rt->Methods().Register<&Kinds::Hit>("Kinds.Hit");
    // A fatal failure here leaves SetUp before roots is indexed, and the test body is then not
    // run.
    ASSERT_TRUE(LoadContentText(*rt, kScene, "copy.json", nullptr, roots));
    outside = roots[0].get();
    rig = roots[1]->GetChild(0);
  }

  // The copy holds what the original holds, its references re-pointed.
  void ExpectSameValues(const Kinds& o, const Kinds& c) {
    EXPECT_EQ(c.flag, o.flag);
    // Compared with the number from kScene rather than with the original, as are the text, the
    // mode and the curve's key count. If loading had left both objects at their defaults,
    // comparing them with each other would still pass.
    EXPECT_EQ(c.count, -7);
    EXPECT_EQ(c.scale, o.scale);
    EXPECT_EQ(c.precise, o.precise);
    EXPECT_EQ(c.text, "a text longer than a short string");
    EXPECT_EQ(c.v2, o.v2);
    EXPECT_EQ(c.v3, o.v3);
    EXPECT_EQ(c.v4, o.v4);
    // A rotation lands as content reads one: normalised.
    EXPECT_EQ(c.turn, glm::normalize(o.turn));
    EXPECT_EQ(c.tint, o.tint);
    EXPECT_EQ(c.mask, o.mask);
    // Stops before Keys()[1] is read from a shorter list. It leaves only this helper; the calling
    // test goes on.
    ASSERT_EQ(c.curve.KeyCount(), 2u);
    EXPECT_EQ(c.curve.Keys()[1].outTangent, 0.5f);
    EXPECT_EQ(c.curve.Evaluate(0.5f), o.curve.Evaluate(0.5f));
    EXPECT_EQ(c.mode, Mode::Auto);
  }

  // Holds shared ownership of the loaded trees; outside and rig are plain pointers into them and
  // are good only as long as the trees live.
  std::vector<std::shared_ptr<Entity>> roots;
  Entity* outside = nullptr;
  Entity* rig = nullptr;
};

TEST_F(Copy, EveryFieldIsCopiedAndReferencesInsideTheCopyPointIntoIt) {
  const Kinds& o = *rig->GetComponent<Kinds>();
  // Loading built the original without running it, so the journal lines compared below come from
  // the copy alone.
  Entity* copy = rt->Instantiate(*rig);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "Rig(Clone)");
  // The inactive child is copied but not created; the nested template's entities are.
  EXPECT_THAT(Take(),
              ElementsAre("pair:OnCreate", "pair:OnEnable", "left:OnCreate", "left:OnEnable"));
  const Kinds& c = *copy->GetComponent<Kinds>();
  ExpectSameValues(o, c);

  Entity* foot = copy->GetChild(0);
  Entity* nested = copy->GetChild(1);
  EXPECT_FALSE(foot->IsActiveSelf());
  // Foot is inactive and has not been created, yet the reference must already lead to the copy's
  // own Foot.
  EXPECT_EQ(c.target.Get(), foot);
  EXPECT_EQ(c.probe.Get(), outside->GetComponent<Probe>()) << "outside the copy: kept";
  // The null entry counts: dropping it would shorten the list to 2, and the indexing below relies
  // on all three places.
  ASSERT_EQ(c.chain.size(), 3u);
  EXPECT_EQ(c.chain[0].Get(), &foot->GetTransform());
  EXPECT_EQ(c.chain[1].Get(), &outside->GetTransform());
  EXPECT_EQ(c.chain[2].Get(), nullptr);
  ASSERT_EQ(c.legs.size(), 1u);
  EXPECT_EQ(c.legs[0].length, 2.0f);
  EXPECT_EQ(c.legs[0].foot.Get(), &nested->GetChild(0)->GetTransform());
  // The template nested in the copy points into its own copy too.
  EXPECT_EQ(nested->GetComponent<Probe>()->other.Get(), nested->GetChild(1));
  EXPECT_EQ(nested->GetChild(1)->GetComponent<Probe>()->other.Get(), nested);

  const auto& bound = c.onHit.Bindings();
  ASSERT_EQ(bound.size(), 2u);
  // The path in kScene names the entity Rig, but the binding holds the Kinds component on it, and
  // the copy's binding has to hold the copy's component.
  EXPECT_EQ(bound[0].target.Get(), &c);
  EXPECT_EQ(bound[0].method, "Kinds.Hit");
  // The argument must still be an int after the copy, not merely a number equal to 3; the next
  // line dereferences the result of As<int>() on the strength of this check.
  ASSERT_TRUE(bound[0].argument.Is<int>());
  EXPECT_EQ(*bound[0].argument.As<int>(), 3);
  EXPECT_EQ(bound[1].target.Get(), outside->GetComponent<Kinds>());

  // The original is untouched.
  EXPECT_EQ(o.target.Get(), rig->GetChild(0));
  EXPECT_EQ(o.onHit.Bindings()[0].target.Get(), &o);
  EXPECT_EQ(o.legs[0].foot.Get(), &rig->GetChild(1)->GetChild(0)->GetTransform());
}

TEST_F(Copy, AFieldListThatDiffersFromTheOriginalsIsCopiedByName) {
  Kinds& o = *rig->GetComponent<Kinds>();
  // Set after loading, and not itself a visited field, so the copy starts with extended false and
  // does not list "extra". The two field lists therefore differ by that one entry.
  o.extended = true;
  o.extra = 5;
  LogCapture log;
  Entity* copy = rt->Instantiate(*rig);
  ASSERT_NE(copy, nullptr);
  const Kinds& c = *copy->GetComponent<Kinds>();
  EXPECT_EQ(c.extra, 0) << "the copy lists no such field";
  ExpectSameValues(o, c);
  EXPECT_EQ(c.target.Get(), copy->GetChild(0));
  EXPECT_EQ(c.onHit.Bindings()[0].target.Get(), &c);
  // Content that names an unknown field is refused with an error, but a field the copy does not
  // list is passed over without one.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

}  // namespace
}  // namespace engine::test
