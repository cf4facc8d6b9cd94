#include "kit/world/collision_detector.h"

#include <gmock/gmock.h>

#include <set>

#include "kit/world/world_fixture.h"

using namespace kit;

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class Detector : public WorldTest {
 protected:
  // A probe made inactive, configured, then switched on (so it is created configured),
  // with listeners that write down what it raised.
  CollisionDetector* MakeProbe(CollisionDetectorShape shape, Vec3 size, float radius,
                               LayerMask mask, Vec3 at = {0, 0, 0}, int resultLength = 5) {
    Entity* e = Entity::Create("Probe");
    e->SetActive(false);
    e->GetTransform().SetPosition(at);
    auto* probe = e->AddComponent<CollisionDetector>();
    probe->shape = shape;
    probe->size = size;
    probe->radius = radius;
    probe->layerMask = mask;
    probe->resultLength = resultLength;
    probe->OnDetectCollision.AddListener([this](Entity* hit) { found.push_back(hit->GetName()); });
    probe->OnDetectNothing.AddListener([this] { ++nothing; });
    e->SetActive(true);
    return probe;
  }
  // Names reported in the next frame.
  std::vector<std::string> Frame() {
    found.clear();
    nothing = 0;
    rt->Step();
    return found;
  }

  std::vector<std::string> found;
  int nothing = 0;
};

TEST_F(Detector, BoxReportsEveryColliderOnItsLayersEachFrame) {
  CollisionDetector* probe = MakeProbe(CollisionDetectorShape::Box, {2, 2, 2}, 0, Mask({kPlayer}));
  Box("Player", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, kPlayer);
  Ball("Coin", {0, 0.8f, 0}, 0.1f, kPlayer);
  Box("Wall", {0, 0, 0}, {1, 1, 1}, kWall);            // inside, but not on the mask
  Box("Far", {3, 0, 0}, {0.5f, 0.5f, 0.5f}, kPlayer);  // on the mask, but outside
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_THAT(Frame(), UnorderedElementsAre("Player", "Coin")) << frame;
    EXPECT_EQ(nothing, 0);
    EXPECT_TRUE(probe->detectPlayer);
    EXPECT_TRUE(probe->DetectedCollision());
  }
  // The buffer holds this frame's colliders first, the rest empty.
  const auto& results = probe->CollisionResults();
  ASSERT_EQ(results.size(), 5u);
  EXPECT_NE(results[0].Get(), nullptr);
  EXPECT_NE(results[1].Get(), nullptr);
  EXPECT_EQ(results[2].Get(), nullptr);

  probe->Clear();
  EXPECT_FALSE(probe->DetectedCollision());
  EXPECT_EQ(probe->CollisionResults()[0].Get(), nullptr);
}

TEST_F(Detector, NothingInsideRaisesOneNothingEventEveryFrame) {
  CollisionDetector* probe = MakeProbe(CollisionDetectorShape::Sphere, {}, 1, Mask({kPlayer}));
  Box("Wall", {0, 0, 0}, {1, 1, 1}, kWall);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_THAT(Frame(), ElementsAre());
    EXPECT_EQ(nothing, 1) << frame;
    EXPECT_FALSE(probe->detectPlayer);
    EXPECT_FALSE(probe->DetectedCollision());
  }
}

TEST_F(Detector, AColliderLeavingTurnsTheReportsIntoNothingEvents) {
  CollisionDetector* probe = MakeProbe(CollisionDetectorShape::Box, {1, 1, 1}, 0, Mask({kPlayer}));
  BoxCollider* player = Box("Player", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, kPlayer);
  EXPECT_THAT(Frame(), ElementsAre("Player"));
  EXPECT_TRUE(probe->detectPlayer);
  player->GetTransform().SetPosition({5, 0, 0});
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_THAT(Frame(), ElementsAre());
    EXPECT_EQ(nothing, 1) << frame;
    EXPECT_FALSE(probe->detectPlayer);
    EXPECT_FALSE(probe->DetectedCollision());
  }
  EXPECT_EQ(probe->CollisionResults()[0].Get(), nullptr);
  // A layer taken off the mask at run time is ignored from the next frame on.
  player->GetTransform().SetPosition({0, 0, 0});
  EXPECT_THAT(Frame(), ElementsAre("Player"));
  probe->layerMask = Mask({kWall});
  EXPECT_THAT(Frame(), ElementsAre());
  EXPECT_EQ(nothing, 1);
}

TEST_F(Detector, TheBufferCapsTheReportsAndIsSizedOnceWhenCreated) {
  CollisionDetector* probe = MakeProbe(CollisionDetectorShape::Box, {4, 4, 4}, 0, Mask({kPlayer}));
  for (int i = 0; i < 6; ++i)
    Ball("Coin" + std::to_string(i), {-1.5f + i * 0.6f, 0, 0}, 0.1f, kPlayer);
  probe->resultLength = 10;
  std::vector<std::string> names = Frame();
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 5u) << "five different ones";
  EXPECT_EQ(probe->CollisionResults().size(), 5u);

  // No room at all: never anything to report.
  CollisionDetector* none =
      MakeProbe(CollisionDetectorShape::Box, {4, 4, 4}, 0, Mask({kPlayer}), {0, 0, 0}, 0);
  rt->Step();
  EXPECT_FALSE(none->detectPlayer);
}

TEST_F(Detector, TheProbeShapeFollowsTheEntitysScaleAndRotation) {
  struct Case {
    const char* what;
    CollisionDetectorShape shape;
    Vec3 size;
    float radius;
    Vec3 scale;
    Vec3 euler;
    Vec3 coin;
    bool found;
  };
  const Case cases[] = {
      // A sphere takes the world scale on x as the scale of its radius, in every direction.
      {"sphere scaled on x, coin along y",
       CollisionDetectorShape::Sphere,
       {},
       1,
       {2, 1, 1},
       {},
       {0, 1.7f, 0},
       true},
      {"sphere scaled on x, coin beyond",
       CollisionDetectorShape::Sphere,
       {},
       1,
       {2, 1, 1},
       {},
       {0, 2.3f, 0},
       false},
      {"sphere unscaled",
       CollisionDetectorShape::Sphere,
       {},
       1,
       {1, 1, 1},
       {},
       {0, 1.7f, 0},
       false},
      // A long thin box turned a quarter about z lies along y.
      {"turned box along y",
       CollisionDetectorShape::Box,
       {4, 0.5f, 0.5f},
       0,
       {1, 1, 1},
       {0, 0, 90},
       {0, 1.5f, 0},
       true},
      {"turned box along x",
       CollisionDetectorShape::Box,
       {4, 0.5f, 0.5f},
       0,
       {1, 1, 1},
       {0, 0, 90},
       {1.5f, 0, 0},
       false},
      {"box scaled", CollisionDetectorShape::Box, {1, 1, 1}, 0, {3, 1, 1}, {}, {1.2f, 0, 0}, true},
      {"box mirrored",
       CollisionDetectorShape::Box,
       {1, 1, 1},
       0,
       {-3, 1, 1},
       {},
       {1.2f, 0, 0},
       true},
      {"unknown shape",
       static_cast<CollisionDetectorShape>(2),
       {4, 4, 4},
       4,
       {1, 1, 1},
       {},
       {0, 0, 0},
       false},
  };
  for (const Case& c : cases) {
    CollisionDetector* probe = MakeProbe(c.shape, c.size, c.radius, Mask({kPlayer}));
    probe->GetTransform().SetLocalScale(c.scale);
    probe->GetTransform().SetLocalEulerAngles(c.euler);
    SphereCollider* coin = Ball("Coin", c.coin, 0.05f, kPlayer);
    EXPECT_EQ(Frame().size(), c.found ? 1u : 0u) << c.what;
    EXPECT_EQ(probe->detectPlayer, c.found) << c.what;
    rt->Destroy(&probe->GetEntity());
    rt->Destroy(&coin->GetEntity());
    rt->Step();
  }
}

TEST_F(Detector, TheOffsetMovesTheProbeInTheEntitysSpace) {
  CollisionDetector* probe =
      MakeProbe(CollisionDetectorShape::Sphere, {}, 0.5f, Mask({kPlayer}), {10, 0, 0});
  probe->centerOffset = {0, 0, 2};
  probe->GetTransform().SetLocalEulerAngles({0, 90, 0});  // local +z now points along world +x
  Ball("Ahead", {12, 0, 0}, 0.1f, kPlayer);
  Ball("Behind", {10, 0, 2}, 0.1f, kPlayer);
  EXPECT_THAT(Frame(), ElementsAre("Ahead"));
}

TEST_F(Detector, ListenerNumberCountsCodeAndContentListeners) {
  CollisionDetector* probe = MakeProbe(CollisionDetectorShape::Box, {1, 1, 1}, 0, Mask({kPlayer}));
  EXPECT_EQ(CollisionDetector::GetListenerNumber(probe->OnDetectCollision), 1);
  int id = probe->OnDetectCollision.AddListener([](Entity*) {});
  probe->OnDetectCollision.Bindings().push_back({});
  EXPECT_EQ(CollisionDetector::GetListenerNumber(probe->OnDetectCollision), 3);
  probe->OnDetectCollision.RemoveListener(id);
  EXPECT_EQ(CollisionDetector::GetListenerNumber(probe->OnDetectCollision), 2);
  EXPECT_EQ(CollisionDetector::GetListenerNumber(probe->OnDetectNothing), 1);
}

// The probe's box: 2 × 4 × 6 at (10, 0, 0), offset (0, 1, 0), on an entity
// scaled 2 on x and turned a quarter about y.
class PointTests : public Detector {
 protected:
  void SetUp() override {
    Detector::SetUp();
    probe = MakeProbe(CollisionDetectorShape::Box, {2, 4, 6}, 0, Mask({kPlayer}), {10, 0, 0});
    probe->centerOffset = {0, 1, 0};
    probe->GetTransform().SetLocalScale({2, 1, 1});
    probe->GetTransform().SetLocalEulerAngles({0, 90, 0});
  }
  CollisionDetector* probe = nullptr;
};

TEST_F(PointTests, CheckInsideDetectorIsAxisAlignedAndIgnoresRotation) {
  // Centre (10, 1, 0); half extents (2, 2, 3) whatever the rotation; faces inside.
  struct Case {
    Vec3 point;
    bool x, y, z;
    bool inside;
  };
  const Case cases[] = {
      {{10, 1, 0}, true, true, true, true},
      {{12, 3, 3}, true, true, true, true},  // a corner, on three faces
      {{12.01f, 1, 0}, true, true, true, false},
      {{12.01f, 1, 0}, false, true, true, true},  // x not tested
      {{10, -1.01f, 0}, true, true, true, false},
      {{10, 1, -3.01f}, true, true, true, false},
      {{10, 1, -3.01f}, true, true, false, true},
      {{100, 100, 100}, false, false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(probe->CheckInsideDetector(c.point, c.x, c.y, c.z), c.inside)
        << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST_F(PointTests, PointInOwnBoxHonoursRotationAndScale) {
  // Local x (scaled 2, half 1 → 2 world units) now runs along world -z, local z
  // (half 3) along world x; the faces count as inside.
  struct Case {
    Vec3 point;
    bool x, y, z;
    bool inside;
  };
  const Case cases[] = {
      {{10, 1, 0}, true, true, true, true},
      {{13, 1, 0}, true, true, true, true},  // on the local z face
      {{13.01f, 1, 0}, true, true, true, false},
      {{13.01f, 1, 0}, true, true, false, true},  // local z not tested
      {{10, 1, 2}, true, true, true, true},       // on the local x face
      {{10, 1, 2.01f}, true, true, true, false},
      {{12, 1, 0}, true, true, true, true},
      {{10, 3.01f, 0}, true, true, true, false},
      {{50, 50, 50}, false, false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(probe->PointInOABB(c.point, c.x, c.y, c.z), c.inside)
        << c.point.x << "," << c.point.y << "," << c.point.z;
  // The same point that the axis-aligned test rejects for ignoring the rotation.
  EXPECT_FALSE(probe->CheckInsideDetector({13, 1, 0}, true, true, true));
  EXPECT_TRUE(probe->PointInOABB({13, 1, 0}, true, true, true));
}

TEST_F(PointTests, PointInABoxColliderIsStrictlyInside) {
  // Local box: centre (0, 1, 0), size 2; scaled 2 on y, so world y runs over (0, 4).
  BoxCollider* crate = Box("Crate", {0, 0, 5}, {2, 2, 2}, kWall);
  crate->center = {0, 1, 0};
  crate->GetTransform().SetLocalScale({1, 2, 1});
  struct Case {
    Vec3 point;
    bool inside;
  };
  const Case cases[] = {
      {{0, 2, 5}, true},     {{0, 3.9f, 5}, true}, {{0, 4, 5}, false},  // the top face
      {{0.99f, 1, 5}, true}, {{1, 1, 5}, false},   {{0, 0, 5}, false},  // side and bottom
      {{0, 2, 6.5f}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CollisionDetector::PointInOABB(c.point, *crate), c.inside)
        << c.point.x << "," << c.point.y << "," << c.point.z;

  // A long thin box turned 45 degrees about z holds points along its own x axis only.
  BoxCollider* beam = Box("Beam", {0, 0, -5}, {4, 0.2f, 0.2f}, kWall);
  beam->GetTransform().SetLocalEulerAngles({0, 0, 45});
  EXPECT_TRUE(CollisionDetector::PointInOABB({1, 1, -5}, *beam));
  EXPECT_FALSE(CollisionDetector::PointInOABB({1, -1, -5}, *beam));
  EXPECT_FALSE(CollisionDetector::PointInOABB({1.5f, 0, -5}, *beam));
}

}  // namespace
}  // namespace engine::test
