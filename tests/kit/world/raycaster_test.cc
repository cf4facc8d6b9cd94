/*
 * Checks a probe that casts a ray in its entity's own space, keeps the hits in a buffer of fixed
 * size and answers a surface normal from them. The tests put boxes on layers, then either step the
 * runtime, which casts by itself, or call Cast directly, and read Results and GetNormal. With no
 * usable hit the normal is straight up, so that answer alone does not prove that ground was found.
 */
#include "kit/world/raycaster.h"

#include <gmock/gmock.h>

#include <set>

#include "kit/world/world_fixture.h"

using namespace kit;

namespace engine::test {
namespace {

class RayProbe : public WorldTest {
 protected:
  // The entity is inactive until the mask and resultSize are set, because the buffer takes its
  // size when the component is created and ignores later changes.
  Raycaster* MakeRay(Vec3 at, LayerMask mask, int resultSize = 5) {
    Entity* e = Entity::Create("Feet");
    e->SetActive(false);
    e->GetTransform().SetPosition(at);
    auto* ray = e->AddComponent<Raycaster>();
    ray->mask = mask;
    ray->resultSize = resultSize;
    e->SetActive(true);
    return ray;
  }
  static int Filled(const Raycaster& ray) {
    int n = 0;
    for (const RaycastHit& hit : ray.Results())
      if (hit.point != Vec3(0, 0, 0)) ++n;
    return n;
  }
};

TEST_F(RayProbe, DefaultsProbeHalfAUnitDown) {
  Raycaster ray;
  EXPECT_EQ(ray.Direction(), Vec3(0, -1, 0));
  EXPECT_EQ(ray.Length(), 0.5f);
  EXPECT_EQ(ray.resultSize, 5);
  EXPECT_EQ(ray.mask.bits, 0u);
}

TEST_F(RayProbe, EveryFrameItFindsTheGroundOnItsLayersWithinItsLength) {
  // Ground top faces at y = 0; the probe stands 0.4 above.
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, kWall);
  Raycaster* ray = MakeRay({0, 0.4f, 0}, Mask({kWall}));
  rt->Step();
  ASSERT_EQ(Filled(*ray), 1);
  EXPECT_NEAR(ray->Results()[0].point.y, 0, 1e-4f);
  EXPECT_EQ(ray->Results()[0].collider->GetEntity().GetName(), "Ground");

  struct Case {
    const char* what;
    Vec3 at;
    LayerMask mask;
  };
  // Each case changes one thing about a cast that hits: 0.6 is more than the 0.5 length, the mask
  // lacks the wall layer, or x = 6 lies past the ground, which ends at x = 5.
  const Case misses[] = {
      {"too high for the length", {0, 0.6f, 0}, Mask({kWall})},
      {"ground layer not on the mask", {0, 0.4f, 0}, Mask({kPlayer})},
      {"off the ground's edge", {6, 0.4f, 0}, Mask({kWall})},
  };
  for (const Case& c : misses) {
    // A successful cast comes first in each round, so the miss that follows has an old hit to
    // clear.
    ray->GetTransform().SetPosition({0, 0.4f, 0});
    ray->mask = Mask({kWall});
    EXPECT_TRUE(ray->Cast());
    ray->GetTransform().SetPosition(c.at);
    ray->mask = c.mask;
    EXPECT_FALSE(ray->Cast()) << c.what;
    EXPECT_EQ(Filled(*ray), 0) << c.what << ": the earlier hit is gone";
    EXPECT_EQ(ray->Results()[0].collider, nullptr) << c.what;
    EXPECT_EQ(ray->GetNormal(), Vec3(0, 1, 0)) << c.what;
  }
}

TEST_F(RayProbe, ATurnedEntityCastsItsDownwardRaySideways) {
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, kWall);
  Box("WallRight", {0.5f, 0.3f, 0}, {0.2f, 1, 1}, kWall);  // near faces at x = ±0.4
  Box("WallLeft", {-0.5f, 0.3f, 0}, {0.2f, 1, 1}, kWall);
  Raycaster* ray = MakeRay({0, 0.3f, 0}, Mask({kWall}));
  EXPECT_TRUE(ray->Cast());
  EXPECT_EQ(ray->Results()[0].collider->GetEntity().GetName(), "Ground");
  // The quarter turn lays the down axis along x. A wall stands on either side, 0.4 away and within
  // the 0.5 length, so the ray meets one whichever way the turn goes.
  ray->GetTransform().SetLocalEulerAngles({0, 0, 90});
  ASSERT_TRUE(ray->Cast());
  ASSERT_EQ(Filled(*ray), 1);
  std::string wall = ray->Results()[0].collider->GetEntity().GetName();
  EXPECT_THAT(wall, ::testing::StartsWith("Wall"));
  Vec3 normal = ray->GetNormal();
  EXPECT_NEAR(std::abs(normal.x), 1, 1e-4f);
  EXPECT_NEAR(normal.y, 0, 1e-4f);
  // The ray went along the entity's turned down axis, toward the wall it hit.
  Vec3 along = ray->GetTransform().TransformDirection({0, -1, 0});
  EXPECT_LT(glm::dot(normal, along), -0.99f);
}

TEST_F(RayProbe, AHitExactlyAtTheWorldOriginReadsAsEmptyForTheNormal) {
  // A wall whose near face is the plane x = 0, probed along +x from x = -0.3.
  BoxCollider* wall = Box("Wall", {0.5f, 0, 0}, {1, 1, 1}, kWall);
  Raycaster* ray = MakeRay({-0.3f, 0, 0}, Mask({kWall}));
  ray->Direction({1, 0, 0});
  EXPECT_TRUE(ray->Cast());
  EXPECT_EQ(ray->GetNormal(), Vec3(0, 1, 0));
  // The same wall a little further on: its normal faces the probe.
  wall->GetTransform().SetPosition({0.6f, 0, 0});
  // The near face is now at x = 0.6 - 0.5 = 0.1, which is 0.4 from the probe and still in reach.
  EXPECT_TRUE(ray->Cast());
  Vec3 normal = ray->GetNormal();
  EXPECT_NEAR(normal.x, -1, 1e-4f);
}

TEST_F(RayProbe, TheBufferSizeCapsTheHitsAndIsFixedWhenCreated) {
  // The top faces lie at y = -0.075, -0.175 and -0.275, all within the default length of 0.5.
  for (int i = 0; i < 3; ++i)
    Box("Floor" + std::to_string(i), {0, -0.1f - i * 0.1f, 0}, {1, 0.05f, 1}, kWall);
  Raycaster* two = MakeRay({0, 0, 0}, Mask({kWall}), 2);
  Raycaster* five = MakeRay({0, 0, 0}, Mask({kWall}));
  two->resultSize = 5;
  rt->Step();
  EXPECT_EQ(two->Results().size(), 2u);
  EXPECT_EQ(Filled(*two), 2);
  EXPECT_EQ(Filled(*five), 3);
  // Counting different colliders shows that three filled slots are three floors and not one floor
  // reported repeatedly.
  std::set<Collider*> distinct;
  for (const RaycastHit& hit : five->Results())
    if (hit.collider) distinct.insert(hit.collider);
  EXPECT_EQ(distinct.size(), 3u);
}

}  // namespace
}  // namespace engine::test
