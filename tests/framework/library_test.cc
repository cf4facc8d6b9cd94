/*
 * Checks the static helpers of LibraryBase, from text, number and path functions to random values,
 * frame times, layers, entities and camera conversions. The first three tests call pure functions
 * and need no runtime. The others run on the framework fixture, where rt->Step() advances time and
 * carries out pending destruction, so a result may differ before and after a step. Several tests
 * also pass null or empty input, which the helpers must accept quietly.
 */
#include "framework/library.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/declare.h"
#include "framework/screen_behaviour.h"
#include "framework_fixture.h"
#include "platform/core/log.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"

using namespace sniper;

namespace framework_test {
namespace {

using engine::Value;

TEST(LibraryTextTest, NumbersTextAndPaths) {
  struct Row {
    std::string got, want;
  };
  // LetterWord pads with zeros on the left and does not shorten longer text. Floats are rounded
  // down first and the sign counts as a character: -0.5 becomes -1, and "-1" padded to three gives
  // "0-1". Ext lowers the case, drops a query part and returns the whole name when there is no
  // dot. INT_MIN is in the table because its positive counterpart does not fit an int.
  const Row rows[] = {
      {LibraryBase::LetterWord(7, 3), "007"},
      {LibraryBase::LetterWord(std::string_view("12345"), 3), "12345"},
      {LibraryBase::LetterWord(2.9f, 2), "02"},
      {LibraryBase::LetterWord(-0.5f, 3), "0-1"},
      {LibraryBase::NumberFormat(1234567), "1,234,567"},
      {LibraryBase::NumberFormat(999), "999"},
      {LibraryBase::NumberFormat(-1234567), "-1,234,567"},
      {LibraryBase::NumberFormat(INT_MIN), "-2,147,483,648"},
      {LibraryBase::NumberFormat(Value::Box(std::string("1234567.25"))), "1,234,567.25"},
      {LibraryBase::NumberFormat(Value()), ""},
      {LibraryBase::Ext("Data/File.XML?v=2"), "xml"},
      {LibraryBase::Ext("README"), "readme"},
      {LibraryBase::GetFileNameExt("a\\b\\c.txt"), "c.txt"},
      {LibraryBase::GetFileName("a\\b\\c.txt"), "c"},
      {LibraryBase::GetFileName("a/b/archive.tar.gz"), "archive.tar"},
      {LibraryBase::GetPath("a/b/c.txt"), "a/b/"},
      {LibraryBase::GetPath("a\\b\\c.txt"), "a\\b\\"},
      {LibraryBase::RemoveExt("a/b/c.txt"), "a/b/c"},
      {LibraryBase::RemoveExt(".txt"), ""},
      {LibraryBase::Ext(""), ""},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(LibraryTextTest, NumberTests) {
  struct Row {
    const char* text;
    bool number, single;
  };
  // IsNumber wants a whole number that fits an int, so 2147483648 fails it yet passes IsSingle.
  // IsSingle also takes a decimal point and even a lone "-". Both accept spaces around the number
  // but not inside it, and both refuse exponents.
  const Row rows[] = {
      {"-1.5", false, true},      {"1.2.3", false, false},     {"1-2", false, false},
      {"-1-2", false, false},     {"1e5", false, false},       {" +42 ", true, true},
      {"2147483647", true, true}, {"2147483648", false, true}, {"-2147483648", true, true},
      {"", false, false},         {"-", false, true},          {"4 2", false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(LibraryBase::IsNumber(r.text), r.number) << r.text;
    EXPECT_EQ(LibraryBase::IsSingle(r.text), r.single) << r.text;
  }
  EXPECT_FALSE(LibraryBase::Is(""));
  EXPECT_TRUE(LibraryBase::Is("x"));
}

TEST(LibraryTextTest, LimitsDivisionAndShift) {
  // The value comes last and the two bounds may stand in either order: 15 is held to 10, -1 is
  // raised to 0, and 5 already lies between 0 and 10.
  EXPECT_EQ(LibraryBase::Limit(10, 0, 15), 10);
  EXPECT_EQ(LibraryBase::Limit(10, 0, -1), 0);
  EXPECT_EQ(LibraryBase::Limit(0, 10, 5), 5);
  // A zero divisor gives 0 instead of infinity.
  EXPECT_EQ(LibraryBase::Divide(1, 0), 0);
  EXPECT_EQ(LibraryBase::Divide(1, 4), 0.25f);
  EXPECT_EQ(LibraryBase::Shift(5), 32);
  // The shift count wraps at 32, so 33 acts as 1 and gives 2.
  EXPECT_EQ(LibraryBase::Shift(33), 2);
  EXPECT_EQ(LibraryBase::BoolenToInt(true), 1);
  EXPECT_TRUE(LibraryBase::IntToBoolean(-3));
}

using LibraryTest = FrameworkTest;

TEST_F(LibraryTest, RandomRangesIncludeBothEndsInEitherOrder) {
  EXPECT_EQ(LibraryBase::Random(3, 3), 3);
  // The values are random, so each range is checked over many draws.
  for (int i = 0; i < 200; ++i) {
    const float f = LibraryBase::Random(5.0f, 2.0f);
    EXPECT_GE(f, 2.0f);
    EXPECT_LE(f, 5.0f);
    // With a single int the answer is a yes or no: 0 must fail and 100 must succeed on each draw.
    EXPECT_FALSE(LibraryBase::Random(0));
    EXPECT_TRUE(LibraryBase::Random(100));
    // The magnitude lies between 1 and 2, and the sign may be either.
    const float b = LibraryBase::BothRandom(1, 2);
    EXPECT_TRUE((b >= 1 && b <= 2) || (b >= -2 && b <= -1));
    // The fractions of the bounds are cut, so whole numbers from 1 to 3 are accepted.
    const int n = LibraryBase::RandomInt(engine::Vec2(1.9f, 3.7f));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 3);
  }
}

TEST_F(LibraryTest, CappedFrameTimes) {
  rt->Step();  // frames of 0.1 s
  // The 0.1 s frame is longer than the cap, which is 1/30 s by default and 1/60 s when true is
  // passed. A number passed to GetDeltaTime is itself the cap.
  EXPECT_EQ(LibraryBase::GetUnscaleDeltaTime(), 0.033333335f);
  EXPECT_EQ(LibraryBase::GetUnscaleDeltaTime(true), 0.016666668f);
  EXPECT_EQ(LibraryBase::GetDeltaTime(0.01f), 0.01f);
  // The fixed step of 0.02 s exceeds 1/60 s and is cut to it here, while the default form returns
  // it whole.
  EXPECT_EQ(LibraryBase::GetFixedDeltaTime(true), 0.016666668f);
  EXPECT_EQ(LibraryBase::GetFixedDeltaTime(), 0.02f);
  // A stopped game clock brings the game delta to 0 but leaves the unscaled one at its cap.
  rt->GetTime().timeScale = 0;
  rt->Step();
  EXPECT_EQ(LibraryBase::GetDeltaTime(), 0.0f);
  EXPECT_EQ(LibraryBase::GetUnscaleDeltaTime(), 0.033333335f);
}

TEST_F(LibraryTest, DeltaTimeIsInTargetFramesAndComputedOncePerGameTime) {
  // A frame of 1/30 s at a target of 30 frames per second is exactly one target frame, hence 1.0
  // below.
  clock->SetFrameLength(1.0 / 30.0);
  rt->GetTime().targetFrameRate = 30;
  rt->Step();
  EXPECT_NEAR(LibraryBase::DeltaTime(), 1.0f, 1e-5f);
  const float first = LibraryBase::DeltaTime();
  rt->GetTime().targetFrameRate = 60;
  EXPECT_EQ(LibraryBase::DeltaTime(), first);  // same game time: the cached value
  // At scale 0 the step does not move game time, so the cached value holds although the target
  // rate has changed and true is passed.
  rt->GetTime().timeScale = 0;
  rt->Step();
  EXPECT_EQ(LibraryBase::DeltaTime(true), first);  // game time stood still
  rt->GetTime().timeScale = 1;
  // With no target rate set, 60 frames per second is assumed: a frame of 1/30 s then counts as
  // about 2. Game time has to move again for the new value to be computed.
  rt->GetTime().targetFrameRate = -1;
  rt->Step();
  EXPECT_NEAR(LibraryBase::DeltaTime(), 59.999996f / 30.0f, 1e-4f);
}

TEST_F(LibraryTest, LayersByNameFromTheProjectTable) {
  EXPECT_EQ(LAYER::TARGET, 8);
  EXPECT_EQ(LAYER::FIELD, 9);
  EXPECT_EQ(LAYER_BASE::UI, 5);
  EXPECT_EQ(LibraryBase::Shift(LAYER::PREVIEW), 1 << 10);
  // Layer constants are looked up by name at each use, so taking the name away turns TARGET into
  // -1 at once.
  rt->Layers().SetLayerName(8, "");
  EXPECT_EQ(LAYER::TARGET, -1);
}

TEST_F(LibraryTest, SetLayerChangesTheSubtreeOrOnlyTheRoot) {
  engine::Entity* root = engine::Entity::Create("Root");
  engine::Entity* child = engine::Entity::Create("Child", &root->GetTransform());
  engine::Entity* grandchild = engine::Entity::Create("Grandchild", &child->GetTransform());
  LibraryBase::SetLayer(&root->GetTransform(), 8);
  EXPECT_EQ(grandchild->GetLayer(), 8);
  // Passing false stops at the root, so the child keeps the 8 from the call before.
  LibraryBase::SetLayer(&root->GetTransform(), 9, false);
  EXPECT_EQ(root->GetLayer(), 9);
  EXPECT_EQ(child->GetLayer(), 8);
  LibraryBase::SetLayer(nullptr, 3);
}

TEST_F(LibraryTest, ChildsDestroyDetachesEveryChildAtOnce) {
  engine::Entity* root = engine::Entity::Create("Root");
  engine::Entity* a = engine::Entity::Create("A", &root->GetTransform());
  engine::Entity::Create("B", &root->GetTransform());
  // The Ref turns false once the entity is destroyed, whereas the raw pointer must not be used
  // after the step.
  engine::Ref<engine::Entity> ref(a);
  LibraryBase::ChildsDestroy(&root->GetTransform());
  EXPECT_EQ(root->GetChildCount(), 0u);
  EXPECT_TRUE(ref);  // destruction itself waits for the end of the frame
  rt->Step();
  EXPECT_FALSE(ref);
}

TEST_F(LibraryTest, ActiveAndInactiveSwitchTheOwnFlag) {
  engine::Entity* e = engine::Entity::Create("E");
  LibraryBase::Inactive(e);
  EXPECT_FALSE(e->IsActiveSelf());
  LibraryBase::Active(e);
  EXPECT_TRUE(e->IsActiveSelf());
  LibraryBase::Active(nullptr);
  LibraryBase::Inactive(nullptr);
}

TEST_F(LibraryTest, CreateCopiesATemplateUnderAParentOrAtTheTop) {
  engine::Entity* parent = engine::Entity::Create("Parent");
  parent->GetTransform().SetPosition({10, 0, 0});
  engine::Transform* under = LibraryBase::Create(&parent->GetTransform(), "Prefabs/Pair");
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under->GetParent(), &parent->GetTransform());
  // The parent stands at x = 10 and the child ends up at 9, so the copy is placed relative to its
  // parent and not at the template's own world position.
  EXPECT_EQ(under->GetChild(0)->GetPosition(), engine::Vec3(9, 0, 0));
  engine::Transform* top = LibraryBase::Create("Prefabs/Pair");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetParent(), nullptr);
  EXPECT_EQ(top->GetEntity().GetName(), "Pair(Clone)");
  EXPECT_EQ(LibraryBase::Create(""), nullptr);
  // The cast selects the entity overload, since a bare nullptr would not say which Create is
  // meant.
  EXPECT_EQ(LibraryBase::Create(static_cast<const engine::Entity*>(nullptr)), nullptr);
  engine::LogCapture quiet;
  EXPECT_EQ(LibraryBase::Create("Prefabs/Missing"), nullptr);
}

TEST_F(LibraryTest, ScreenSizeAgainstTheReferencePortrait) {
  rt->Service<engine::Screen>().SetSize(512, 2048);
  EXPECT_EQ(ScreenBehaviour::GetScreenSize(), 1.0f);
  rt->Service<engine::Screen>().SetSize(2048, 1024);
  EXPECT_EQ(ScreenBehaviour::GetScreenSize(), 0.5f);
}

TEST_F(LibraryTest, ConversionsThroughAnEngineCameraAndWithoutOne) {
  rt->Service<engine::Screen>().SetSize(540, 960);
  auto* camera = engine::Entity::Create("Camera")->AddComponent<engine::Camera>();
  // On a 540 by 960 screen a point straight ahead of the camera falls on the middle, 270 by 480.
  // In the way back, z is the distance from the camera, so 10 restores the starting point.
  const engine::Vec2 centre = LibraryBase::WorldToScreenPoint(camera, engine::Vec3(0, 0, 10));
  EXPECT_NEAR(centre.x, 270, 1e-3);
  EXPECT_NEAR(centre.y, 480, 1e-3);
  const engine::Vec3 back = LibraryBase::ScreenToWorldPoint(camera, engine::Vec3(270, 480, 10));
  EXPECT_NEAR(glm::length(back - engine::Vec3(0, 0, 10)), 0, 1e-3);
  const engine::Camera* none = nullptr;
  // Without a camera the result is the zero vector.
  EXPECT_EQ(LibraryBase::WorldToScreenPoint(none, engine::Vec3(1)), engine::Vec2(0));
}

TEST_F(LibraryTest, IsFileSeesOnlyExistingFiles) {
  EXPECT_TRUE(LibraryBase::IsFile(std::string(LONGSHOT_FIXTURES_DIR) + "/content/build.json"));
  // A directory exists on disk but does not count as a file.
  EXPECT_FALSE(LibraryBase::IsFile(std::string(LONGSHOT_FIXTURES_DIR) + "/content"));
  EXPECT_FALSE(LibraryBase::IsFile(""));
}

}  // namespace
}  // namespace framework_test
