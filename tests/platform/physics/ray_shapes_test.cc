/*
 * Checks the exact ray tests for boxes, spheres and capsules against distances and normals worked
 * out by hand. The first test calls RayAgainstShape directly on shapes centred at the origin, with
 * a table that covers faces, rounded edges, grazing misses, limited reach and starts inside a
 * shape. The others repeat the idea through PhysicsWorld, where scale, rotation, collider centre
 * and an attached body must lead to the same precise answers. A ray that starts inside a shape is
 * expected to miss it throughout.
 */
#include "platform/physics/ray_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/physics/physics_fixture.h"

namespace engine::test {
namespace {

void ExpectVec(Vec3 actual, Vec3 expected, float tolerance, const char* name) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << name;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << name;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << name;
}

RayShape MakeBox(Vec3 half, float rounding) {
  RayShape s;
  s.kind = RayShape::Kind::Box;
  s.half = half;
  // The rounding stays within the half extents: a half extent of 1 rounded by 0.04 keeps its face
  // at 1, but the flat part ends at 0.96.
  s.rounding = rounding;
  return s;
}
RayShape MakeSphere(float radius) {
  RayShape s;
  s.kind = RayShape::Kind::Sphere;
  s.radius = radius;
  return s;
}
// `halfHeight` runs from the centre to a cap's centre, without the radius: radius 0.5 and
// halfHeight 1 put the tips at 1.5. `axis` is 0 for X, 1 for Y and 2 for Z.
RayShape MakeCapsule(float radius, float halfHeight, int axis) {
  RayShape s;
  s.kind = RayShape::Kind::Capsule;
  s.radius = radius;
  s.halfHeight = halfHeight;
  s.axis = axis;
  return s;
}

// `distance` and `normal` are compared only where `hits` is true; the miss rows fill them with
// zeros.
struct ShapeCase {
  const char* name;
  RayShape shape;
  Vec3 origin;
  Vec3 direction;
  float length;
  bool hits;
  float distance;
  Vec3 normal;
};

TEST(RayShapes, AnswersTheExactDistanceAndNormalOrAMiss) {
  const float inf = kInfiniteDistance;
  // Half extents 1 x 0.5 x 2, edges rounded by 0.04: the flat faces end 0.04 short.
  const RayShape box = MakeBox({1, 0.5f, 2}, 0.04f);
  const RayShape sharp = MakeBox({1, 0.5f, 2}, 0);
  // At 0.9 off centre the surface lies sqrt(1.5² - 0.9²) = 1.2 before the middle, so a ray from z
  // = -5 travels 3.8, and the normal is {0.9, 0, -1.2} / 1.5.
  const RayShape sphere = MakeSphere(1.5f);
  // The cap centres are at y = 1 and -1. A ray down at x = 0.3 meets the upper cap sqrt(0.25 -
  // 0.09) = 0.4 above its centre, at y = 1.4, so from y = 5 it travels 3.6.
  const RayShape capsuleY = MakeCapsule(0.5f, 1, 1);
  // The ray at x = 0.985, y = 0.485 passes 0.025 outside the corner sphere's centre at {0.96,
  // 0.46} in both directions. The surface is then about 0.0187 before z = -1.96, so the distance
  // from z = -5 is about 3.021.
  const float edgeDepth = std::sqrt(0.04f * 0.04f - 2 * 0.025f * 0.025f);
  // At y = 0.495 the start is 0.035 above the edge's centre line, and the rounded surface lies
  // about 0.0194 beyond x = 0.96. From x = 0.995 the ray therefore travels 0.035 - 0.0194, about
  // 0.0156.
  const float cornerReach = std::sqrt(0.04f * 0.04f - 0.035f * 0.035f);
  // From {5, 4.5} to the edge's centre line at {0.96, 0.46} is 4.04 along both axes; the rounding
  // then takes 0.04 off the distance.
  const float diagonal = 4.04f * std::sqrt(2.0f);
  // Dividing the 8 units between z = -10 and the face at -2 by the direction's z gives the length
  // along the slanted ray, about 8.01.
  const Vec3 oblique = glm::normalize(Vec3(0.05f, 0, 1));
  // Grazing rows pass just outside a surface, by as little as 0.0001, to catch a test that is too
  // generous. Rows at 3.9 and 4.01 bracket the face at distance 4.
  const ShapeCase cases[] = {
      {"box face", box, {-5, 0.1f, 0.3f}, {1, 0, 0}, inf, true, 4, {-1, 0, 0}},
      {"box top face", box, {0.2f, 3, -1}, {0, -1, 0}, inf, true, 2.5f, {0, 1, 0}},
      {"box oblique face", box, {0, 0, -10}, oblique, inf, true, 8 / oblique.z, {0, 0, -1}},
      {"box rounded edge",
       box,
       {0.985f, 0.485f, -5},
       {0, 0, 1},
       inf,
       true,
       5 - 1.96f - edgeDepth,
       glm::normalize(Vec3(0.025f, 0.025f, -edgeDepth))},
      {"box edge head on",
       box,
       {5, 4.5f, 0},
       glm::normalize(Vec3(-1, -1, 0)),
       inf,
       true,
       diagonal - 0.04f,
       glm::normalize(Vec3(1, 1, 0))},
      {"box rounded-off corner", box, {0.995f, 0.495f, -5}, {0, 0, 1}, inf, false, 0, {}},
      {"sharp box corner", sharp, {0.995f, 0.495f, -5}, {0, 0, 1}, inf, true, 3, {0, 0, -1}},
      {"box grazing", box, {-5, 0.51f, 0}, {1, 0, 0}, inf, false, 0, {}},
      {"box parallel to a face, outside", box, {-5, 0.5001f, 0}, {1, 0, 0}, inf, false, 0, {}},
      {"box behind the ray", box, {-5, 0, 0}, {-1, 0, 0}, inf, false, 0, {}},
      {"box out of reach", box, {-5, 0, 0}, {1, 0, 0}, 3.9f, false, 0, {}},
      {"box just in reach", box, {-5, 0, 0}, {1, 0, 0}, 4.01f, true, 4, {-1, 0, 0}},
      {"box origin inside", box, {0.5f, 0, 0}, {1, 0, 0}, inf, false, 0, {}},
      // Inside the sharp box but in the rounded-off part of a corner: outside the shape.
      {"box origin in a rounded-off corner",
       box,
       {0.995f, 0.495f, 1.5f},
       {-1, 0, 0},
       inf,
       true,
       0.035f - cornerReach,
       glm::normalize(Vec3(cornerReach, 0.035f, 0))},
      {"sphere centre", sphere, {0, 0, -5}, {0, 0, 1}, inf, true, 3.5f, {0, 0, -1}},
      {"sphere off centre", sphere, {0.9f, 0, -5}, {0, 0, 1}, inf, true, 3.8f, {0.6f, 0, -0.8f}},
      {"sphere grazing", sphere, {1.501f, 0, -5}, {0, 0, 1}, inf, false, 0, {}},
      {"sphere origin inside", sphere, {0, 0, 1.4f}, {0, 0, 1}, inf, false, 0, {}},
      {"sphere far away", sphere, {0, 0, -5000}, {0, 0, 1}, inf, true, 4998.5f, {0, 0, -1}},
      {"capsule side", capsuleY, {-5, 0.3f, 0}, {1, 0, 0}, inf, true, 4.5f, {-1, 0, 0}},
      {"capsule cap on the axis", capsuleY, {0, 5, 0}, {0, -1, 0}, inf, true, 3.5f, {0, 1, 0}},
      {"capsule cap off the axis",
       capsuleY,
       {0.3f, 5, 0},
       {0, -1, 0},
       inf,
       true,
       3.6f,
       {0.6f, 0.8f, 0}},
      {"capsule lower cap from the side",
       capsuleY,
       {-5, -1.3f, 0},
       {1, 0, 0},
       inf,
       true,
       5 - 0.4f,
       {-0.8f, -0.6f, 0}},
      {"capsule grazing the side", capsuleY, {-5, 0, 0.5001f}, {1, 0, 0}, inf, false, 0, {}},
      {"capsule grazing above the cap", capsuleY, {-5, 1.5001f, 0}, {1, 0, 0}, inf, false, 0, {}},
      {"capsule origin inside a cap", capsuleY, {0, 1.2f, 0}, {1, 0, 0}, inf, false, 0, {}},
      {"capsule origin inside the middle",
       capsuleY,
       {0.2f, -0.5f, 0},
       {0, 1, 0},
       inf,
       false,
       0,
       {}},
      {"capsule along Z",
       MakeCapsule(0.5f, 1, 2),
       {0, -5, 0.7f},
       {0, 1, 0},
       inf,
       true,
       4.5f,
       {0, -1, 0}},
      {"capsule along X, cap",
       MakeCapsule(0.5f, 1, 0),
       {3, 0, 0},
       {-1, 0, 0},
       inf,
       true,
       1.5f,
       {1, 0, 0}},
  };
  for (const ShapeCase& c : cases) {
    float distance = -1;
    Vec3 normal{0, 0, 0};
    bool hit = RayAgainstShape(c.shape, c.origin, c.direction, c.length, distance, normal);
    // Fatal, because distance and normal mean nothing when the hit itself is wrong.
    ASSERT_EQ(hit, c.hits) << c.name;
    if (!hit) continue;
    // The tolerance grows with the distance, since float error does: 0.0001 up to a distance of 1,
    // about 0.5 at 4998.5.
    EXPECT_NEAR(distance, c.distance, 1e-4f * std::max(1.0f, c.distance)) << c.name;
    ExpectVec(normal, c.normal, 1e-3f, c.name);
  }
}

// Through the physics world: the shapes take the entity's world scale, rotation
// and centre, and colliders of a body answer the same.
using RayShapeWorldTest = PhysicsTest;

TEST_F(RayShapeWorldTest, ScaledAndRotatedCollidersAnswerTheExactHit) {
  struct Case {
    const char* name;
    ColliderShape::Kind kind;
    Vec3 scale;
    Vec3 euler;
    Vec3 origin;
    Vec3 direction;
    float distance;
    Vec3 normal;
  };
  // Every collider sits at z = 10, so distances are 10 minus the shape's reach towards the ray.
  // The box turned by 30 degrees reaches 1 / cos 30 = 1.155 along the ray, giving 8.845. On edge,
  // its inner half size of 0.96 reaches 0.96 * sqrt(2) plus the 0.04 rounding, giving about 8.602.
  // The sphere takes the scale 3, so its radius is 1.5. The stretched capsule keeps radius 0.5
  // with cap centres at x = 1.5 and -1.5, so a ray at x = 1.8 is 0.3 past one and meets it at 10 -
  // 0.4.
  const Case cases[] = {
      {"box scaled",
       ColliderShape::Kind::Box,
       {2, 1, 4},
       {0, 0, 0},
       {0.9f, 0, 0},
       {0, 0, 1},
       8,
       {0, 0, -1}},
      {"box turned about Y",
       ColliderShape::Kind::Box,
       {2, 2, 2},
       {0, 30, 0},
       {0, 0, 0},
       {0, 0, 1},
       10 - 1 / std::cos(glm::radians(30.0f)),
       EulerToQuat({0, 30, 0}) * Vec3(0, 0, -1)},
      // Head on to a vertical edge: the margin rounds it.
      {"box edge",
       ColliderShape::Kind::Box,
       {2, 2, 2},
       {0, 45, 0},
       {0, 0, 0},
       {0, 0, 1},
       10 - 0.96f * std::sqrt(2.0f) - 0.04f,
       {0, 0, -1}},
      {"sphere takes the largest scale",
       ColliderShape::Kind::Sphere,
       {1, 3, 2},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 1},
       8.5f,
       {0, 0, -1}},
      {"capsule stretched along its axis, cap",
       ColliderShape::Kind::Capsule,
       {2, 1, 1},
       {0, 0, 0},
       {1.8f, 0, 0},
       {0, 0, 1},
       9.6f,
       {0.6f, 0, -0.8f}},
      {"capsule stretched along its axis, side",
       ColliderShape::Kind::Capsule,
       {2, 1, 1},
       {0, 0, 0},
       {1.4f, 0.2f, 0},
       {0, 0, 1},
       10 - std::sqrt(0.25f - 0.04f),
       glm::normalize(Vec3(0, 0.2f, -std::sqrt(0.25f - 0.04f)))},
      {"capsule end on",
       ColliderShape::Kind::Capsule,
       {2, 1, 1},
       {0, 0, 0},
       {10, 0, 10},
       {-1, 0, 0},
       8,
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    Entity* e = Place(c.name, {0, 0, 10});
    e->GetTransform().SetLocalScale(c.scale);
    e->GetTransform().SetLocalEulerAngles(c.euler);
    Collider* collider = nullptr;
    switch (c.kind) {
      case ColliderShape::Kind::Box:
        collider = e->AddComponent<BoxCollider>();
        break;
      case ColliderShape::Kind::Sphere:
        collider = e->AddComponent<SphereCollider>();
        break;
      case ColliderShape::Kind::Capsule: {
        auto* capsule = e->AddComponent<CapsuleCollider>();
        capsule->direction = 0;  // 2 long, 0.5 radius: 4 long at scale 2
        collider = capsule;
        break;
      }
    }
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast(Ray(c.origin, c.direction), 100, kAllLayers, hit)) << c.name;
    EXPECT_EQ(hit.collider, collider) << c.name;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
    ExpectVec(hit.normal, c.normal, 1e-3f, c.name);
    // The directions in the table have unit length, so the distance converts straight into a point
    // on the ray.
    ExpectVec(hit.point, c.origin + c.direction * c.distance, 1e-3f, c.name);
    rt->Destroy(e);
    // Destruction takes effect in the step; without it this collider would still stand at z = 10
    // and could answer the next case's ray.
    rt->Step();
  }
}

TEST_F(RayShapeWorldTest, CollidersOfATurnedBodyAndOffCentreCollidersAnswerTheExactHit) {
  Entity* root = Place("Body", {0, 0, 10});
  root->GetTransform().SetLocalEulerAngles({0, 0, 90});  // a Y capsule lies along X
  root->AddComponent<Rigidbody>()->isKinematic = true;
  auto* capsule = root->AddComponent<CapsuleCollider>();
  // Half of 1.6 less the radius of 0.5 leaves 0.3. The ray at x = 0.6 is thus 0.3 past the cap's
  // centre and meets it 0.4 before z = 10, at 9.6.
  capsule->height = 1.6f;  // caps 0.3 either side of the centre
  Entity* head = Place("Head", {0, 3, 10}, 0, &root->GetTransform());
  auto* sphere = head->AddComponent<SphereCollider>();
  sphere->center = {0.5f, 0, 0};  // local X is world -Y or +Y: on the ray's line either way

  RaycastHit hit;
  ASSERT_TRUE(world->Raycast(Ray({0.6f, 0, 0}, {0, 0, 1}), 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider, capsule);
  EXPECT_NEAR(hit.distance, 9.6f, 1e-3f);
  ExpectVec(hit.normal, {0.6f, 0, -0.8f}, 1e-3f, "capsule");
  ASSERT_NE(hit.rigidbody, nullptr);

  // Taking the centre from the transform keeps the ray on target whichever way the head is turned
  // by its parent.
  Vec3 centre = head->GetTransform().TransformPoint(sphere->center);
  ASSERT_TRUE(world->Raycast(Ray({centre.x, centre.y, 0}, {0, 0, 1}), 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider, sphere);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  ExpectVec(hit.normal, {0, 0, -1}, 1e-3f, "sphere");

  // From inside the capsule the ray goes on to nothing; from inside the sphere too.
  EXPECT_FALSE(world->Raycast(Ray({0.6f, 0, 10}, {0, 0, 1}), 100, kAllLayers, hit));
  EXPECT_FALSE(world->Raycast(Ray(centre, {0, 0, 1}), 100, kAllLayers, hit));
}

}  // namespace
}  // namespace engine::test
