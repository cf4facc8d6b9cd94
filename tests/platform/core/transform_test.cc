#include <gmock/gmock.h>

#include "support/probe.h"

namespace engine::test {
namespace {

using Transforms = RuntimeTest;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Euler, LeftHandedYUpConventionAndReadBack) {
  // Positive yaw turns +Z toward +X; positive pitch tilts forward downward.
  ExpectNear(EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(EulerToQuat({90, 0, 0}) * Vec3(0, 0, 1), {0, -1, 0});
  // Applied z, then x, then y.
  Quat q = EulerToQuat({30, 40, 50});
  Quat manual = glm::angleAxis(glm::radians(40.f), Vec3(0, 1, 0)) *
                glm::angleAxis(glm::radians(30.f), Vec3(1, 0, 0)) *
                glm::angleAxis(glm::radians(50.f), Vec3(0, 0, 1));
  EXPECT_TRUE(NearlyEqual(q, manual));
  const Vec3 cases[] = {{30, 40, 50}, {359.5f, 10, 0}, {0, 270, 0}, {80, 200, 300}};
  for (Vec3 e : cases) ExpectNear(QuatToEuler(EulerToQuat(e)), e, 1e-2f);
  ExpectNear(QuatToEuler(EulerToQuat({-0.5f, -90, 0})), {359.5f, 270, 0}, 1e-3f);
  ExpectNear(QuatToEuler(EulerToQuat({0, 720 + 45, 0})), {0, 45, 0}, 1e-3f);
}

TEST_F(Transforms, ParentingKeepsWorldOrLocalPlacement) {
  Entity* parent = Entity::Create("Parent");
  Transform& p = parent->GetTransform();
  p.SetPosition({10, 0, 0});
  p.SetEulerAngles({0, 90, 0});
  p.SetLocalScale({2, 2, 2});
  Entity* a = Entity::Create("A");
  a->GetTransform().SetPosition({10, 0, 2});
  a->GetTransform().SetParent(&p, true);
  ExpectNear(a->GetTransform().GetPosition(), {10, 0, 2});
  ExpectNear(a->GetTransform().GetLocalPosition(), {-1, 0, 0});
  ExpectNear(a->GetTransform().GetLossyScale(), {1, 1, 1});
  Entity* b = Entity::Create("B");
  b->GetTransform().SetLocalPosition({0, 0, 1});
  b->GetTransform().SetParent(&p, false);
  ExpectNear(b->GetTransform().GetLocalPosition(), {0, 0, 1});
  ExpectNear(b->GetTransform().GetPosition(), {12, 0, 0});
  EXPECT_EQ(p.GetChildCount(), 2u);
  EXPECT_EQ(p.GetChild(1), &b->GetTransform());
  b->GetTransform().DetachFromParent();
  EXPECT_EQ(b->GetParent(), nullptr);
  ExpectNear(b->GetTransform().GetPosition(), {12, 0, 0});
  EXPECT_EQ(p.GetChildCount(), 1u);
  // A parent cannot become its own descendant.
  p.SetParent(&a->GetTransform());
  EXPECT_EQ(p.GetParent(), nullptr);
}

TEST_F(Transforms, PointVectorDirectionTransformsAndInverses) {
  Entity* e = Entity::Create("E");
  Transform& t = e->GetTransform();
  t.SetPosition({1, 2, 3});
  t.SetEulerAngles({0, 90, 0});
  t.SetLocalScale({2, 1, 1});
  ExpectNear(t.TransformPoint({1, 0, 0}), {1, 2, 1});
  ExpectNear(t.InverseTransformPoint({1, 2, 1}), {1, 0, 0});
  ExpectNear(t.TransformVector({1, 0, 0}), {0, 0, -2});
  ExpectNear(t.TransformDirection({1, 0, 0}), {0, 0, -1});
  ExpectNear(t.InverseTransformDirection({0, 0, -1}), {1, 0, 0});
  ExpectNear(t.Forward(), {1, 0, 0});
  t.Translate({0, 0, 1});  // self space, turned but not scaled
  ExpectNear(t.GetPosition(), {2, 2, 3});
  t.Rotate({0, 0, 1}, 90, Space::Self);
  ExpectNear(t.Up(), {0, 0, 1});
  t.LookAt({2, 2, 10});
  ExpectNear(t.Forward(), {0, 0, 1});
  ExpectNear(t.Up(), {0, 1, 0});
}

TEST_F(Transforms, RectLayoutFromTheParentOnDemand) {
  Entity* root = Entity::Create("Root", true);
  RectTransform& r = root->GetTransform().AsRect()[0];
  r.SetSizeDelta({400, 200});
  r.SetPivot({0.5f, 0.5f});
  Entity* child = Entity::Create("Child", &root->GetTransform(), true);
  RectTransform& c = *child->GetRectTransform();
  struct Case {
    Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Vec2 size, localXY;
  };
  const Case cases[] = {
      // Centred, fixed size.
      {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50}, {100, 50}, {10, 20}},
      // Bottom-left anchor, pivot at its own corner.
      {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {100, 50}, {100, 50}, {-195, -95}},
      // Full stretch with insets.
      {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}, {380, 190}, {0, 0}},
      // Stretch across the top band.
      {{0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 30}, {400, 30}, {0, 100}},
  };
  for (const Case& k : cases) {
    c.SetAnchorMin(k.anchorMin);
    c.SetAnchorMax(k.anchorMax);
    c.SetPivot(k.pivot);
    c.SetAnchoredPosition(k.anchored);
    c.SetSizeDelta(k.sizeDelta);
    EXPECT_EQ(c.GetSize(), k.size);
    Vec3 lp = c.GetLocalPosition();
    EXPECT_EQ(Vec2(lp.x, lp.y), k.localXY);
  }
  // Offsets: a full stretch with zero offsets fills the parent exactly.
  c.SetAnchorMin({0, 0});
  c.SetAnchorMax({1, 1});
  c.SetPivot({.5f, .5f});
  c.SetOffsetMin({0, 0});
  c.SetOffsetMax({0, 0});
  EXPECT_EQ(c.GetRect(), (Rect{-200, -100, 400, 200}));
  c.SetOffsetMin({10, 20});    // left 10, bottom 20
  c.SetOffsetMax({-30, -40});  // right 30, top 40
  EXPECT_EQ(c.GetSize(), Vec2(360, 140));
  EXPECT_EQ(c.GetOffsetMin(), Vec2(10, 20));
  EXPECT_EQ(c.GetOffsetMax(), Vec2(-30, -40));
  // The layout follows the parent at once.
  r.SetSizeDelta({800, 200});
  EXPECT_EQ(c.GetSize(), Vec2(760, 140));
  // Writing a world position gives back the matching anchored position.
  c.SetAnchorMin({.5f, .5f});
  c.SetAnchorMax({.5f, .5f});
  c.SetPosition({30, 40, 0});
  EXPECT_EQ(c.GetAnchoredPosition(), Vec2(30, 40));
}

}  // namespace
}  // namespace engine::test
