// Where each collider's surface lies for its authored fields: a box's size is
// its whole edge (the half-extent is half of it), a sphere's radius and a
// capsule's height are end to end with the caps, and each collider sits at its
// centre. Checked with the overlap queries (whose box takes half extents) just
// inside and just outside every extent, and with rays that point away, start
// inside or graze the surface.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "physics_fixture.h"

namespace engine::test {
namespace {

using ColliderExtent = PhysicsTest;

struct PointCase {
  const char* name;
  Vec3 point;
  bool inside;
};
struct RayCase {
  const char* name;
  Vec3 origin;
  Vec3 direction;
  float maxDistance;
  bool hits;
  float distance;
};

constexpr float kEps = 0.02f;
const Quat kIdentity(1, 0, 0, 0);

class ExtentTable : public ColliderExtent {
 protected:
  // A tiny sphere and a tiny box at each point find the collider exactly when
  // the point lies inside it.
  void CheckPoints(Collider* collider, std::initializer_list<PointCase> cases) {
    for (const PointCase& c : cases) {
      std::array<Collider*, 4> found{};
      EXPECT_EQ(world->OverlapSphere(c.point, 0.001f, found), c.inside ? 1 : 0) << c.name;
      if (c.inside) {
        EXPECT_EQ(found[0], collider) << c.name;
      }
      EXPECT_EQ(world->OverlapBox(c.point, Vec3(0.001f), kIdentity, found), c.inside ? 1 : 0)
          << c.name << " (box query)";
    }
  }
  void CheckRays(Collider* collider, std::initializer_list<RayCase> cases) {
    for (const RayCase& c : cases) {
      RaycastHit hit;
      const bool got = world->Raycast(Ray(c.origin, glm::normalize(c.direction)), c.maxDistance,
                                      kAllLayers, hit);
      ASSERT_EQ(got, c.hits) << c.name;
      if (!got) continue;
      EXPECT_EQ(hit.collider, collider) << c.name;
      EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
    }
  }
};

TEST_F(ExtentTable, BoxSizeIsTheWholeEdgeAroundItsCentre) {
  // Size 2 x 4 x 6 about a centre 1 above the entity at (0, 0, 10): x in [-1, 1],
  // y in [-1, 3], z in [7, 13]; the margin rounds only edges and corners.
  BoxCollider* box = Box("Box", {0, 0, 10}, {2, 4, 6});
  box->center = {0, 1, 0};
  CheckPoints(box, {
                       {"centre", {0, 1, 10}, true},
                       {"inside +x face", {1 - kEps, 1, 10}, true},
                       {"outside +x face", {1 + kEps, 1, 10}, false},
                       {"inside -y face", {0, -1 + kEps, 10}, true},
                       {"outside -y face", {0, -1 - kEps, 10}, false},
                       {"inside +y face", {0, 3 - kEps, 10}, true},
                       {"outside +y face", {0, 3 + kEps, 10}, false},
                       {"inside -z face", {0, 1, 7 + kEps}, true},
                       {"outside -z face", {0, 1, 7 - kEps}, false},
                   });
  CheckRays(box, {
                     {"towards -z face", {0, 1, 0}, {0, 0, 1}, 100, true, 7},
                     {"towards -x face", {-5, 2.5f, 10}, {1, 0, 0}, 100, true, 4},
                     {"pointing away", {0, 1, 0}, {0, 0, -1}, 100, false, 0},
                     {"from inside", {0, 1, 10}, {0, 0, 1}, 100, false, 0},
                     {"grazing past the +y face", {0, 3 + kEps, 0}, {0, 0, 1}, 100, false, 0},
                     {"just under the +y face", {0, 2.9f, 0}, {0, 0, 1}, 100, true, 7},
                     {"one short of the face", {0, 1, 0}, {0, 0, 1}, 6.99f, false, 0},
                 });
  // A query box reaches as far as its half extents: 0.5 either way of x = 1.4.
  std::array<Collider*, 2> found{};
  EXPECT_EQ(world->OverlapBox({1.4f, 1, 10}, {0.5f, 0.5f, 0.5f}, kIdentity, found), 1);
  EXPECT_EQ(world->OverlapBox({1.6f, 1, 10}, {0.5f, 0.5f, 0.5f}, kIdentity, found), 0);
}

TEST_F(ExtentTable, SphereRadiusIsMeasuredFromItsCentre) {
  SphereCollider* sphere = Sphere("Ball", {0, 0, 10}, 1.5f);
  sphere->center = {0, 0, 1};  // the centre is at z = 11
  CheckPoints(sphere, {
                          {"centre", {0, 0, 11}, true},
                          {"inside on x", {1.5f - kEps, 0, 11}, true},
                          {"outside on x", {1.5f + kEps, 0, 11}, false},
                          {"inside towards the entity", {0, 0, 9.5f + kEps}, true},
                          {"outside towards the entity", {0, 0, 9.5f - kEps}, false},
                          {"outside the box's corner", {1.1f, 1.1f, 11}, false},
                      });
  CheckRays(sphere, {
                        {"head on", {0, 0, 0}, {0, 0, 1}, 100, true, 9.5f},
                        {"pointing away", {0, 0, 0}, {0, 0, -1}, 100, false, 0},
                        {"from inside", {0, 0, 11}, {0, 0, 1}, 100, false, 0},
                        {"grazing", {1.5f + kEps, 0, 0}, {0, 0, 1}, 100, false, 0},
                        {"just in reach", {0, 0, 0}, {0, 0, 1}, 9.51f, true, 9.5f},
                        {"just out of reach", {0, 0, 0}, {0, 0, 1}, 9.49f, false, 0},
                    });
  // A query sphere reaches as far as its radius.
  std::array<Collider*, 2> found{};
  EXPECT_EQ(world->OverlapSphere({0, 3.9f, 11}, 2.5f, found), 1);
  EXPECT_EQ(world->OverlapSphere({0, 4.1f, 11}, 2.5f, found), 0);
}

TEST_F(ExtentTable, CapsuleHeightIsEndToEndWithItsCaps) {
  // Radius 0.5, 4 long along y from the entity at (0, 0, 10): the ends at y = ±2,
  // the cap centres at y = ±1.5.
  Entity* e = Place("Capsule", {0, 0, 10});
  auto* capsule = e->AddComponent<CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 4;
  CheckPoints(capsule, {
                           {"inside the top end", {0, 2 - kEps, 10}, true},
                           {"outside the top end", {0, 2 + kEps, 10}, false},
                           {"inside the bottom end", {0, -2 + kEps, 10}, true},
                           {"outside the bottom end", {0, -2 - kEps, 10}, false},
                           {"inside the side", {0.5f - kEps, 0, 10}, true},
                           {"outside the side", {0.5f + kEps, 0, 10}, false},
                           // Beside a cap the surface curves in.
                           {"outside the cap's shoulder", {0.45f, 1.9f, 10}, false},
                           {"inside the cap's shoulder", {0.3f, 1.8f, 10}, true},
                       });
  CheckRays(capsule, {
                         {"side head on", {0, 0, 0}, {0, 0, 1}, 100, true, 9.5f},
                         {"down onto the top", {0, 5, 10}, {0, -1, 0}, 100, true, 3},
                         {"pointing away", {0, 5, 10}, {0, 1, 0}, 100, false, 0},
                         {"from inside", {0, 1.8f, 10}, {0, 1, 0}, 100, false, 0},
                         {"grazing the side", {0.5f + kEps, 0, 0}, {0, 0, 1}, 100, false, 0},
                         {"grazing over the top", {0, 2 + kEps, 0}, {0, 0, 1}, 100, false, 0},
                         {"under the top", {0, 1.9f, 0}, {0, 0, 1}, 100, true, 10 - 0.3f},
                     });
  // Turned to lie along x, the same field values reach along x.
  capsule->direction = 0;
  CheckPoints(capsule, {
                           {"along x, inside the end", {2 - kEps, 0, 10}, true},
                           {"along x, outside the end", {2 + kEps, 0, 10}, false},
                           {"along x, above the middle", {0, 0.5f + kEps, 10}, false},
                       });
}

}  // namespace
}  // namespace engine::test
