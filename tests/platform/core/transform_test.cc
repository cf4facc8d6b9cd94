/*
 * Checks rotations, world and local placement, rectangle layout, and the caching behind them. The
 * first tests compare results with values worked out by hand for small hierarchies. The later ones
 * change a transform somewhere in a chain and compare what its descendants report with a plain
 * recomputation from local values. WorldStamp shows whether a transform counts as changed, so it
 * must move with a change above it and stay the same after a read or a write of the same value.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "support/probe.h"

namespace engine::test {
namespace {

using Transforms = RuntimeTest;

// Compares each axis separately, so a failure names the component that is off. The tolerance is
// absolute, which suits the small coordinates used here.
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
  // The product is yaw * pitch * roll, and the rightmost factor acts on a vector first.
  EXPECT_TRUE(NearlyEqual(q, manual));
  const Vec3 cases[] = {{30, 40, 50}, {359.5f, 10, 0}, {0, 270, 0}, {80, 200, 300}};
  // Angles read back lie between 0 and 360, so -0.5 returns as 359.5 and 765 as 45. The pitches
  // here stay short of 90 degrees, where yaw and roll can no longer be told apart. The tolerance
  // is in degrees and therefore wider.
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
  // The child lies 2 units along world +Z from the parent. With a yaw of 90 the parent's -X axis
  // points that way, and its scale of 2 halves the distance, which gives -1 on x.
  ExpectNear(a->GetTransform().GetLocalPosition(), {-1, 0, 0});
  ExpectNear(a->GetTransform().GetLossyScale(), {1, 1, 1});
  Entity* b = Entity::Create("B");
  b->GetTransform().SetLocalPosition({0, 0, 1});
  b->GetTransform().SetParent(&p, false);
  ExpectNear(b->GetTransform().GetLocalPosition(), {0, 0, 1});
  // The local offset of 1 on z is doubled by the parent's scale, turned to +X by its yaw, and
  // added to its x of 10.
  ExpectNear(b->GetTransform().GetPosition(), {12, 0, 0});
  EXPECT_EQ(p.GetChildCount(), 2u);
  EXPECT_EQ(p.GetChild(1), &b->GetTransform());
  b->GetTransform().DetachFromParent();
  EXPECT_EQ(b->GetParent(), nullptr);
  ExpectNear(b->GetTransform().GetPosition(), {12, 0, 0});
  EXPECT_EQ(p.GetChildCount(), 1u);
  // A parent cannot become its own descendant.
  p.SetParent(&a->GetTransform());
  // A is a child of this transform, so the call would close a loop; it is refused and the parent
  // stays null.
  EXPECT_EQ(p.GetParent(), nullptr);
}

TEST_F(Transforms, PointVectorDirectionTransformsAndInverses) {
  Entity* e = Entity::Create("E");
  Transform& t = e->GetTransform();
  t.SetPosition({1, 2, 3});
  t.SetEulerAngles({0, 90, 0});
  t.SetLocalScale({2, 1, 1});
  // The point is scaled to (2, 0, 0), turned to (0, 0, -2) and then moved by (1, 2, 3).
  // TransformVector leaves out the move, and TransformDirection leaves out the scale as well.
  ExpectNear(t.TransformPoint({1, 0, 0}), {1, 2, 1});
  ExpectNear(t.InverseTransformPoint({1, 2, 1}), {1, 0, 0});
  ExpectNear(t.TransformVector({1, 0, 0}), {0, 0, -2});
  ExpectNear(t.TransformDirection({1, 0, 0}), {0, 0, -1});
  ExpectNear(t.InverseTransformDirection({0, 0, -1}), {1, 0, 0});
  ExpectNear(t.Forward(), {1, 0, 0});
  t.Translate({0, 0, 1});  // self space, turned but not scaled
  ExpectNear(t.GetPosition(), {2, 2, 3});
  t.Rotate({0, 0, 1}, 90, Space::Self);
  // The turn is about the entity's own forward axis, which points along world +X here, so up
  // swings from +Y to +Z.
  ExpectNear(t.Up(), {0, 0, 1});
  t.LookAt({2, 2, 10});
  ExpectNear(t.Forward(), {0, 0, 1});
  // LookAt also removes the roll left by the turn above, so up is world +Y again.
  ExpectNear(t.Up(), {0, 1, 0});
}

TEST_F(Transforms, RectLayoutFromTheParentOnDemand) {
  Entity* root = Entity::Create("Root", true);
  // AsRect gives a pointer, and the index turns it into a reference. The entity has to be created
  // as a rectangle, as the true argument asks.
  RectTransform& r = root->GetTransform().AsRect()[0];
  r.SetSizeDelta({400, 200});
  r.SetPivot({0.5f, 0.5f});
  Entity* child = Entity::Create("Child", &root->GetTransform(), true);
  RectTransform& c = *child->GetRectTransform();
  struct Case {
    Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Vec2 size, localXY;
  };
  // The parent covers -200 to 200 by -100 to 100 around its pivot. A size is the parent's size
  // times the anchor span plus sizeDelta: the full stretch is 400 - 20 by 200 - 10. The position
  // starts at the anchor point, so the bottom-left case is (-200, -100) + (5, 5) = (-195, -95).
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
    // All five inputs are written in each round, so nothing carries over from the case before.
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
  // 400 - 10 - 30 = 360 and 200 - 20 - 40 = 140; the maximum offsets are negative because they
  // point inward from the top right corner.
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
  // Both anchors sit at the parent's centre, which is the world origin here, so the world and
  // anchored positions have the same numbers.
  EXPECT_EQ(c.GetAnchoredPosition(), Vec2(30, 40));
}

// The world placement as a walk up the parent chain computes it, from the local
// values alone: the cached answers must be exactly these numbers.
struct Walked {
  Mat4 toWorld;
  Quat rotation;
  Vec3 scale;
  Vec3 position;
};
// Recomputes the placement without reading a cached world value. Floating-point matrix products
// depend on their grouping, and the callers compare exactly, so the order of multiplication from
// the transform upward must stay as it is.
Walked WalkUp(const Transform& t) {
  auto local = [](const Transform& x) {
    Mat4 m = glm::translate(Mat4(1), x.GetLocalPosition());
    m *= glm::mat4_cast(x.GetLocalRotation());
    return glm::scale(m, x.GetLocalScale());
  };
  Walked w{local(t), t.GetLocalRotation(), t.GetLocalScale(), t.GetLocalPosition()};
  Mat4 parentToWorld(1);
  bool first = true;
  for (Transform* p = t.GetParent(); p; p = p->GetParent()) {
    w.toWorld = local(*p) * w.toWorld;
    w.rotation = p->GetLocalRotation() * w.rotation;
    w.scale *= p->GetLocalScale();
    // The first ancestor's matrix is taken as it is, and later ones are multiplied on the left, so
    // this holds the parent's placement without the transform's own.
    parentToWorld = first ? local(*p) : local(*p) * parentToWorld;
    first = false;
  }
  // The position is the local position put through the parent's matrix and not the last column of
  // toWorld. A root keeps its local position unchanged.
  if (t.GetParent()) w.position = Vec3(parentToWorld * Vec4(t.GetLocalPosition(), 1));
  return w;
}

// Compares with exact equality on purpose: a tolerance could hide a cache that is stale by a small
// change. The trace text tells which change was being checked.
void ExpectCachedIsWalked(const Transform& t, const std::string& what) {
  SCOPED_TRACE(what);
  Walked w = WalkUp(t);
  EXPECT_EQ(t.LocalToWorldMatrix(), w.toWorld);
  EXPECT_EQ(t.WorldToLocalMatrix(), glm::inverse(w.toWorld));
  EXPECT_EQ(t.GetRotation(), w.rotation);
  EXPECT_EQ(t.GetLossyScale(), w.scale);
  EXPECT_EQ(t.GetPosition(), w.position);
}

// Every change above a transform reaches its cached placement, and a read or a
// change to the same value leaves its stamp alone.
TEST_F(Transforms, CachedPlacementFollowsEveryChangeAbove) {
  Transform& top = Entity::Create("Top")->GetTransform();
  Transform& mid = Entity::Create("Mid", &top)->GetTransform();
  Transform& leaf = Entity::Create("Leaf", &mid)->GetTransform();
  Transform& other = Entity::Create("Other")->GetTransform();
  Transform& sibling = Entity::Create("Sibling", &mid)->GetTransform();
  other.SetPosition({-4, 1, 0});
  other.SetEulerAngles({0, 0, 30});
  leaf.SetLocalPosition({0.3f, 0.7f, -1.1f});
  leaf.SetLocalEulerAngles({10, 20, 30});
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The order matters, since each change works on the hierarchy the earlier ones left. For
  // example, moving the leaf away and back puts it after its sibling, so the later move to index 0
  // is a real reorder.
  const Change changes[] = {
      {"top position",
       [&] {
         top.SetPosition({1.5f, -2.25f, 3.1f});
       }},
      {"top rotation",
       [&] {
         top.SetRotation(EulerToQuat({12, 34, 56}));
       }},
      {"top scale",
       [&] {
         top.SetLocalScale({2, 0.5f, 3});
       }},
      {"mid local position",
       [&] {
         mid.SetLocalPosition({0.1f, 0.2f, 0.3f});
       }},
      {"mid rotate in world space",
       [&] {
         mid.Rotate({0, 1, 0}, 17, Space::World);
       }},
      {"mid euler angles",
       [&] {
         mid.SetLocalEulerAngles({5, 6, 7});
       }},
      {"mid translate",
       [&] {
         mid.Translate({1, 0, 0});
       }},
      {"leaf moved under another parent", [&] { leaf.SetParent(&other, false); }},
      {"leaf back, keeping its world placement", [&] { leaf.SetParent(&mid, true); }},
      {"mid copied from another", [&] { mid.CopyFrom(other); }},
      {"mid detached", [&] { mid.DetachFromParent(); }},
      {"mid under the other parent", [&] { mid.SetParent(&other); }},
      {"leaf reordered", [&] { leaf.SetSiblingIndex(0); }},
      {"mid back under the top", [&] { mid.SetParent(&top, false); }},
  };
  for (const Change& c : changes) {
    // These reads fill the caches before the change is made; without them a missing invalidation
    // could go unnoticed.
    ExpectCachedIsWalked(leaf, std::string("before ") + c.what);
    uint64_t stamp = leaf.WorldStamp();
    c.apply();
    // This holds for the reorder too, where the leaf's placement stays the same but its stamp
    // still has to change.
    EXPECT_NE(leaf.WorldStamp(), stamp) << c.what;
    ExpectCachedIsWalked(leaf, c.what);
    // The sibling hangs under the same parent, so this shows that a change reaches each branch
    // below it and not just the leaf.
    ExpectCachedIsWalked(sibling, c.what);
  }
  // Reads and same-value writes change nothing.
  uint64_t stamp = leaf.WorldStamp();
  (void)leaf.GetPosition();
  // Top has no parent, so its world position is its local one and is written back without rounding
  // that could count as a change.
  top.SetPosition(top.GetPosition());
  mid.SetLocalRotation(mid.GetLocalRotation());
  leaf.SetLocalScale(leaf.GetLocalScale());
  EXPECT_EQ(leaf.WorldStamp(), stamp);
  // A move of an unrelated transform leaves it alone too.
  Transform& stranger = Entity::Create("Stranger")->GetTransform();
  stranger.SetPosition({9, 9, 9});
  EXPECT_EQ(leaf.WorldStamp(), stamp);
}

// A rectangle's cached layout follows changes of its own values and of every
// rectangle above it.
TEST_F(Transforms, CachedRectLayoutFollowsItsParents) {
  RectTransform& outer = Entity::Create("Outer", true)->GetTransform().AsRect()[0];
  RectTransform& inner = Entity::Create("Inner", &outer, true)->GetTransform().AsRect()[0];
  RectTransform& leaf = Entity::Create("Leaf", &inner, true)->GetTransform().AsRect()[0];
  outer.SetSizeDelta({400, 200});
  inner.SetAnchorMin({0, 0});
  inner.SetAnchorMax({1, 1});
  inner.SetSizeDelta({-20, -20});
  leaf.SetAnchorMin({1, 1});
  leaf.SetAnchorMax({1, 1});
  leaf.SetSizeDelta({10, 10});
  // The inner rectangle is 380 by 180 around the origin, and the leaf is anchored to its top right
  // corner at (190, 90).
  EXPECT_EQ(leaf.GetPosition(), Vec3(190, 90, 0));
  outer.SetSizeDelta({600, 400});
  EXPECT_EQ(inner.GetSize(), Vec2(580, 380));
  EXPECT_EQ(leaf.GetPosition(), Vec3(290, 190, 0));
  inner.SetPivot({0, 0});
  // With its pivot at the bottom left, the inner rectangle measures the leaf from that corner, so
  // the leaf's local position equals the full size.
  EXPECT_EQ(leaf.GetLocalPosition(), Vec3(580, 380, 0));
  // The inner pivot now sits on the outer corner at (-300, -200), and adding (580, 380) gives
  // (280, 180). The whole rectangle has moved by -10 on both axes, because its size reduction is
  // no longer split between the sides.
  EXPECT_EQ(leaf.GetPosition(), Vec3(280, 180, 0));
  outer.SetLocalScale({2, 2, 1});
  EXPECT_EQ(leaf.GetPosition(), Vec3(560, 360, 0));
  ExpectCachedIsWalked(leaf, "scaled rectangles");
}

}  // namespace
}  // namespace engine::test
