/*
 * Checks helpers that edit a rect transform (edge offsets, single-axis values, full-screen fill
 * and anchor presets), one that sets layers down an entity tree, and the bit operators for marked
 * enumerations. The layout tests share a fixture with a parent of known size and a child placed
 * off-centre, so each helper has something to change and something it must leave alone. The
 * enumeration test needs no runtime and is partly decided at compile time.
 */
#include <gmock/gmock.h>

#include "kit/tasks/entity_extensions.h"
#include "kit/tasks/enum_flags_attribute.h"
#include "kit/tasks/ui_rect_extensions.h"
#include "support/probe.h"

using namespace kit;

// The values are separate bits, so any combination can be taken apart again.
enum class TestAxis { None = 0, X = 1, Y = 2, Z = 4 };
// The marker is specialized at global scope, outside engine::test, because it belongs to a
// template of kit, and it has to be declared before the operators are first used on TestAxis.
template <>
struct kit::EnumFlagsAttribute<TestAxis> : std::true_type {};

namespace engine::test {
namespace {

class Layout : public RuntimeTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as the entities created next need its runtime.
    RuntimeTest::SetUp();
    parent = Entity::Create("Parent", true)->GetRectTransform();
    // The stretch checks below expect this 200 by 100 size back from the child.
    parent->SetSizeDelta({200, 100});
    rt_ = MakeChild();
  }
  // Somewhere off-centre, so every preset has something to change.
  RectTransform* MakeChild() {
    RectTransform* r = Entity::Create("Child", &parent->GetTransform(), true)->GetRectTransform();
    r->SetAnchorMin({0.2f, 0.3f});
    r->SetAnchorMax({0.4f, 0.6f});
    r->SetPivot({0.25f, 0.75f});
    r->SetAnchoredPosition({7, -3});
    r->SetSizeDelta({30, 40});
    return r;
  }
  RectTransform* parent = nullptr;
  // The trailing underscore keeps this apart from rt, the runtime held by the base fixture.
  RectTransform* rt_ = nullptr;
};

void ExpectVec(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

TEST_F(Layout, EdgeOffsetsChainAndRightAndTopCountInwards) {
  // Each call returns the rect it changed, which is what lets them nest. Right and Top are insets,
  // so they are stored negated: 10 and 4 become an offset max of (-10, -4), while Left and Bottom
  // go into offset min unchanged.
  UIRectExtensions::Top(UIRectExtensions::Right(UIRectExtensions::Left(*rt_, 5), 10), 4);
  UIRectExtensions::Bottom(*rt_, 6);
  ExpectVec(rt_->GetOffsetMin(), {5, 6}, "offset min");
  ExpectVec(rt_->GetOffsetMax(), {-10, -4}, "offset max");
  ExpectVec(rt_->GetPivot(), {0.25f, 0.75f}, "pivot held");
}

TEST_F(Layout, SingleValueSettersLeaveTheOtherAxis) {
  UIRectExtensions::SetAnchoredPositionX(*rt_, 12);
  UIRectExtensions::SetAnchoredPositionY(*rt_, 13);
  UIRectExtensions::SetWidth(*rt_, 50);
  UIRectExtensions::SetHeight(*rt_, 60);
  ExpectVec(rt_->GetAnchoredPosition(), {12, 13}, "anchored position");
  ExpectVec(rt_->GetSizeDelta(), {50, 60}, "size delta");
  UIRectExtensions::SetPosZ(*rt_, -2.5f);
  EXPECT_FLOAT_EQ(rt_->GetLocalPosition().z, -2.5f);
  EXPECT_EQ(rt_->GetAnchoredPosition(), Vec2(12, 13)) << "x and y untouched";
}

TEST_F(Layout, SetFullScreenFillsTheParent) {
  // Depth, scale and rotation are disturbed first, so the checks below prove that SetFullScreen
  // resets them as well as the anchors and offsets.
  UIRectExtensions::SetPosZ(*rt_, 3);
  rt_->SetLocalScale({2, 2, 2});
  rt_->SetLocalEulerAngles({0, 0, 30});
  UIRectExtensions::SetFullScreen(*rt_);
  ExpectVec(rt_->GetAnchorMin(), {0, 0}, "anchor min");
  ExpectVec(rt_->GetAnchorMax(), {1, 1}, "anchor max");
  ExpectVec(rt_->GetOffsetMin(), {0, 0}, "offset min");
  ExpectVec(rt_->GetOffsetMax(), {0, 0}, "offset max");
  ExpectVec(rt_->GetSize(), {200, 100}, "size");
  EXPECT_FLOAT_EQ(rt_->GetLocalPosition().z, 0);
  EXPECT_EQ(rt_->GetLocalScale(), Vec3(1, 1, 1));
  EXPECT_TRUE(NearlyEqual(rt_->GetLocalRotation(), Quat(1, 0, 0, 0)));
  // Its corners are the parent's.
  const Rect own = rt_->GetRect();
  // Each rect is in its own transform's local space, so both corners are converted before they are
  // compared.
  const Vec3 lowerLeft = rt_->TransformPoint({own.x, own.y, 0});
  const Rect outer = parent->GetRect();
  const Vec3 parentLowerLeft = parent->TransformPoint({outer.x, outer.y, 0});
  EXPECT_NEAR(lowerLeft.x, parentLowerLeft.x, 1e-3f);
  EXPECT_NEAR(lowerLeft.y, parentLowerLeft.y, 1e-3f);
}

TEST_F(Layout, AnchorPresets) {
  struct Case {
    HorizontalAnchor h;
    VerticalAnchor v;
    bool withPivot;
    Vec2 min, max, pivot;
  };
  const Vec2 kept{0.25f, 0.75f};  // MakeChild's pivot
  // With withPivot set, the pivot follows the preset: 0 or 1 at an edge, and 0.5 for both Middle
  // and Stretch. Without it, the child's own pivot stays.
  const Case cases[] = {
      {HorizontalAnchor::Right, VerticalAnchor::Top, true, {1, 1}, {1, 1}, {1, 1}},
      {HorizontalAnchor::Stretch, VerticalAnchor::Middle, false, {0, 0.5f}, {1, 0.5f}, kept},
      {HorizontalAnchor::Left, VerticalAnchor::Bottom, true, {0, 0}, {0, 0}, {0, 0}},
      {HorizontalAnchor::Middle, VerticalAnchor::Stretch, true, {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}},
      {HorizontalAnchor::Stretch, VerticalAnchor::Stretch, true, {0, 0}, {1, 1}, {0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    // Every case gets a fresh child, because SetAnchor changes the rect and a leftover from one
    // preset could hide a fault in the next.
    RectTransform* r = MakeChild();
    UIRectExtensions::SetAnchor(*r, c.h, c.v, c.withPivot);
    const std::string what = "preset " + std::to_string(int(c.h)) + "/" + std::to_string(int(c.v));
    ExpectVec(r->GetAnchorMin(), c.min, what.c_str());
    ExpectVec(r->GetAnchorMax(), c.max, what.c_str());
    ExpectVec(r->GetPivot(), c.pivot, what.c_str());
    // A stretched axis spans its parent; another keeps its position and size.
    if (c.h == HorizontalAnchor::Stretch) {
      EXPECT_NEAR(r->GetOffsetMin().x, 0, 1e-4f) << what;
      EXPECT_NEAR(r->GetOffsetMax().x, 0, 1e-4f) << what;
      EXPECT_NEAR(r->GetSize().x, 200, 1e-3f) << what;
    } else {
      // The untouched axis is compared exactly with MakeChild's numbers, since nothing should have
      // recomputed them.
      EXPECT_EQ(r->GetAnchoredPosition().x, 7) << what;
      EXPECT_EQ(r->GetSizeDelta().x, 30) << what;
    }
    if (c.v == VerticalAnchor::Stretch) {
      EXPECT_NEAR(r->GetOffsetMin().y, 0, 1e-4f) << what;
      EXPECT_NEAR(r->GetOffsetMax().y, 0, 1e-4f) << what;
      EXPECT_NEAR(r->GetSize().y, 100, 1e-3f) << what;
    } else {
      EXPECT_EQ(r->GetAnchoredPosition().y, -3) << what;
      EXPECT_EQ(r->GetSizeDelta().y, 40) << what;
    }
  }
}

TEST_F(Layout, SetLayerReachesInactiveDescendantsOnlyWhenAsked) {
  Entity* root = Entity::Create("Root");
  Entity* child = Entity::Create("Child", &root->GetTransform());
  Entity* grandchild = Entity::Create("Grandchild", &child->GetTransform());
  // Only the child is switched off itself; the grandchild is inactive through its parent, and the
  // call with true must reach both.
  child->SetActive(false);
  EntityExtensions::SetLayer(*root, 5, false);
  EXPECT_EQ(root->GetLayer(), 5);
  EXPECT_EQ(child->GetLayer(), 0);
  EntityExtensions::SetLayer(*root, 7, true);
  EXPECT_EQ(child->GetLayer(), 7);
  EXPECT_EQ(grandchild->GetLayer(), 7);
}

TEST(EnumFlags, MarkedEnumerationsCombineAsBits) {
  static_assert(EnumFlags<TestAxis>);
  static_assert(!EnumFlags<HorizontalAnchor>);
  // X is 1 and Z is 4, so axes holds 5, and the bit for Y stays clear.
  TestAxis axes = TestAxis::X | TestAxis::Z;
  EXPECT_TRUE(HasFlag(axes, TestAxis::Z));
  EXPECT_FALSE(HasFlag(axes, TestAxis::Y));
  // None has no bits that could be missing, so it counts as present in any value.
  EXPECT_TRUE(HasFlag(axes, TestAxis::None));
  // Clearing bit 1 from 5 leaves 4, which is Z alone.
  axes &= ~TestAxis::X;
  EXPECT_EQ(axes, TestAxis::Z);
  axes |= TestAxis::Y;
  // Adding Y made axes 6, and toggling Z off leaves 2.
  EXPECT_EQ(static_cast<int>(axes ^ TestAxis::Z), 2);
}

}  // namespace
}  // namespace engine::test
