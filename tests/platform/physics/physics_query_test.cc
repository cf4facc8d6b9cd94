/*
 * Checks what the physics world answers to ray and overlap queries: which collider is found, at
 * what distance, and what layers, triggers, disabling or destruction leave out. Tests place
 * colliders through the PhysicsTest fixture and query at once, without a step, because transform,
 * layer and size changes must show up in the very next query. Only destruction needs a step, since
 * it takes effect at the end of the frame. Expected distances come from box faces: a 1-unit box at
 * z = 10 is met at 9.5.
 */
#include <gtest/gtest.h>

#include <array>

#include "tests/platform/physics/physics_fixture.h"

namespace engine::test {
namespace {

using QueryTest = PhysicsTest;

void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(QueryTest, RayHitsTheNearerOfTwoBoxesWithPointNormalAndDistance) {
  // The far box is made first, so the answer is not simply the first collider.
  BoxCollider* far = Box("Far", {0, 0, 20});
  // The box is 2 deep, so its face is at 10 - 1 = 9. It is shifted by 0.2 in x but still covers x
  // = 0, which separates the hit point, on the ray, from the collider's centre.
  BoxCollider* near = Box("Near", {0.2f, 0, 10}, {2, 2, 2});

  RaycastHit hit;
  ASSERT_TRUE(world->Raycast(Forward({0, 0, 0}), kInfiniteDistance, kAllLayers, hit));
  EXPECT_EQ(hit.collider, near);
  EXPECT_EQ(hit.transform, &near->GetTransform());
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
  ExpectVec(hit.point, {0, 0, 9});
  ExpectVec(hit.normal, {0, 0, -1});

  // The static shortcut is the same query.
  RaycastHit again;
  // Starts at z = 15, past the near box, which ends at 11; the far face at 19.5 is 4.5 away.
  ASSERT_TRUE(Physics::Raycast(*rt, Forward({0, 0, 15}), 100, kAllLayers, again));
  EXPECT_EQ(again.collider, far);
  EXPECT_NEAR(again.distance, 4.5f, 1e-3f);
}

TEST_F(QueryTest, LayerMaskReadsTheEntityLayerAtQueryTime) {
  BoxCollider* near = Box("Near", {0, 0, 5}, {1, 1, 1}, kTarget);
  BoxCollider* far = Box("Far", {0, 0, 10}, {1, 1, 1}, kField);
  LayerMask shot = Mask({kTarget, kField});
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast(Forward({}), 100, shot, hit));
  EXPECT_EQ(hit.collider, near);

  // Moved to a layer the shot does not test after the collider joined the world.
  near->GetEntity().SetLayer(kPreview);
  ASSERT_TRUE(world->Raycast(Forward({}), 100, shot, hit));
  EXPECT_EQ(hit.collider, far);
  // The near box is now on kPreview and the far one on kField, so nothing is left for a mask of
  // kTarget alone.
  EXPECT_FALSE(world->Raycast(Forward({}), 100, Mask({kTarget}), hit));

  near->GetEntity().SetLayer(kTarget);
  ASSERT_TRUE(world->Raycast(Forward({}), 100, shot, hit));
  EXPECT_EQ(hit.collider, near);
}

TEST_F(QueryTest, RayStartingInsideAColliderMissesItAndHitsTheNext) {
  BoxCollider* behind = Box("Behind", {0, 0, 10});
  Entity* e = Place("Inside", {0, 0, 0});
  struct Case {
    const char* name;
    Collider* collider;
  };
  // All three shapes sit on one entity and contain the ray's start at {0.1, 0.2, 0}.
  auto* box = e->AddComponent<BoxCollider>();
  box->size = {3, 3, 3};
  auto* sphere = e->AddComponent<SphereCollider>();
  sphere->radius = 2;
  auto* capsule = e->AddComponent<CapsuleCollider>();
  // Direction 2 lays the capsule along Z, so the ray leaves it through a cap.
  capsule->direction = 2;
  const Case cases[] = {{"box", box}, {"sphere", sphere}, {"capsule", capsule}};
  for (const Case& c : cases) {
    // Only the shape under test stays enabled. With all of them on, the sphere, entered near z =
    // -1.99, would hide the box at -1.5 and the capsule when the ray comes from outside.
    for (const Case& other : cases) other.collider->SetEnabled(&other == &c);
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast(Forward({0.1f, 0.2f, 0}), 100, kAllLayers, hit)) << c.name;
    EXPECT_EQ(hit.collider, behind) << c.name;
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f) << c.name;
    // From outside, the same collider is hit.
    ASSERT_TRUE(world->Raycast(Forward({0.1f, 0.2f, -20}), 100, kAllLayers, hit)) << c.name;
    EXPECT_EQ(hit.collider, c.collider) << c.name;
  }
}

TEST_F(QueryTest, MaxDistanceLimitsTheRay) {
  Box("Wall", {0, 0, 10});  // face at 9.5
  RaycastHit hit;
  EXPECT_FALSE(world->Raycast(Forward({}), 9.4f, kAllLayers, hit));
  EXPECT_TRUE(world->Raycast(Forward({}), 9.6f, kAllLayers, hit));
  // Zero and negative lengths, and a direction of zero length, must count as a miss rather than
  // reach forever or divide by zero.
  EXPECT_FALSE(world->Raycast(Forward({}), 0, kAllLayers, hit));
  EXPECT_FALSE(world->Raycast(Forward({}), -5, kAllLayers, hit));
  EXPECT_FALSE(world->Raycast(Ray({0, 0, 0}, {0, 0, 0}), 100, kAllLayers, hit));
  // A long ray keeps its precision at the far end.
  Box("FarWall", {0, 0, 5000.5f}, {1, 1, 1});
  // Starts past the first wall; the far face is at 5000.5 - 0.5 = 5000, so 4980 away. Floats near
  // 5000 are about 0.0005 apart, which the wider tolerance allows for.
  ASSERT_TRUE(world->Raycast(Forward({0, 0, 20}), kInfiniteDistance, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 4980, 1e-2f);
}

TEST_F(QueryTest, QueriesSeeTransformChangesWithoutAStep) {
  BoxCollider* box = Box("Box", {0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast(Forward({}), 100, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

  // Moved out of the way.
  box->GetTransform().SetPosition({5, 0, 10});
  EXPECT_FALSE(world->Raycast(Forward({}), 100, kAllLayers, hit));
  // Through its parent, and scaled: a 1-unit box scaled 4 times has its face at 8.
  Entity* parent = Place("Parent", {0, 0, 0});
  box->GetTransform().SetParent(&parent->GetTransform(), false);
  box->GetTransform().SetLocalPosition({0, 0, 10});
  parent->GetTransform().SetLocalScale({4, 4, 4});
  // World z is -30 + 4 * 10 = 10, and the half size becomes 2, which puts the face at 8.
  parent->GetTransform().SetPosition({0, 0, -30});
  ASSERT_TRUE(world->Raycast(Forward({}), 100, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 8, 1e-3f);
  // The centre and size fields are read too.
  box->center = {0, 0, 1};  // local units: 4 world units further
  // The centre is now at -30 + 4 * 11 = 14 and the depth is 0.5 * 4 = 2, so the face is at 14 - 1
  // = 13.
  box->size = {1, 1, 0.5f};
  ASSERT_TRUE(world->Raycast(Forward({}), 100, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 13, 1e-3f);
}

TEST_F(QueryTest, DeactivatedDisabledOrDestroyedCollidersLeaveTheQueries) {
  BoxCollider* near = Box("Near", {0, 0, 5});
  BoxCollider* far = Box("Far", {0, 0, 10});
  RaycastHit hit;
  // Returns the first collider along +Z or null, so each change below can be checked in one line.
  auto first = [&]() -> Collider* {
    return world->Raycast(Forward({}), 100, kAllLayers, hit) ? hit.collider : nullptr;
  };
  ASSERT_EQ(first(), near);

  near->GetEntity().SetActive(false);
  EXPECT_EQ(first(), far);
  // Deactivating the entity takes the collider out of the world, not just out of the answers.
  EXPECT_FALSE(near->IsInWorld());
  near->GetEntity().SetActive(true);
  EXPECT_EQ(first(), near);

  near->SetEnabled(false);
  EXPECT_EQ(first(), far);
  near->SetEnabled(true);
  EXPECT_EQ(first(), near);

  // Destroyed at the end of the frame; until then it is still there.
  rt->Destroy(&near->GetEntity());
  EXPECT_EQ(first(), near);
  rt->Step();
  EXPECT_EQ(first(), far);
  EXPECT_EQ(world->ColliderCount(), 1);
  // Destroys just the component this time, where the near box went with its whole entity; both
  // must lower the collider count.
  rt->Destroy(far);
  rt->Step();
  EXPECT_EQ(first(), nullptr);
  EXPECT_EQ(world->ColliderCount(), 0);
}

TEST_F(QueryTest, TriggersAreHitUnlessTheQueryIgnoresThem) {
  BoxCollider* trigger = Box("Trigger", {0, 0, 5});
  trigger->isTrigger = true;
  BoxCollider* wall = Box("Wall", {0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast(Forward({}), 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider, trigger);
  // With triggers ignored the ray passes through and goes on to the wall, instead of ending as a
  // miss.
  ASSERT_TRUE(world->Raycast(Forward({}), 100, kAllLayers, hit, QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider, wall);

  // The sphere spans z = 4 to 6, so the wall at 9.5 is out of reach and the trigger is the one
  // candidate.
  std::array<Collider*, 4> found{};
  EXPECT_EQ(world->OverlapSphere({0, 0, 5}, 1, found), 1);
  EXPECT_EQ(world->OverlapSphere({0, 0, 5}, 1, found, kAllLayers, QueryTriggers::Ignore), 0);
}

TEST_F(QueryTest, RaycastAllReportsEveryColliderAlongTheRayUpToTheBuffer) {
  std::vector<Collider*> wall;
  // The boxes stand at z = 5, 8, 11 and 14, with faces at 4.5, 7.5, 10.5 and 13.5.
  for (int i = 0; i < 4; ++i) wall.push_back(Box("Box", {0, 0, 5.0f + 3 * i}));
  Box("Aside", {3, 0, 5});
  Box("Other layer", {0, 0, 2}, {1, 1, 1}, kPreview);

  std::array<RaycastHit, 8> hits{};
  int n = world->RaycastAll(Forward({}), 100, Mask({0}), hits);
  ASSERT_EQ(n, 4);
  std::vector<float> distances;
  for (int i = 0; i < n; ++i) {
    EXPECT_NE(std::find(wall.begin(), wall.end(), hits[i].collider), wall.end());
    distances.push_back(hits[i].distance);
  }
  // Sorted here because the test does not rely on the order in which the hits are reported.
  std::sort(distances.begin(), distances.end());
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(distances[i], 4.5f + 3 * i, 1e-3f);

  // A short buffer is filled and nothing past it is touched.
  std::array<RaycastHit, 4> small{};
  // A marker just past the two-element span, to show any write beyond it.
  small[2].distance = 123;
  EXPECT_EQ(world->RaycastAll(Forward({}), 100, Mask({0}), std::span(small).first(2)), 2);
  EXPECT_EQ(small[2].distance, 123);
  // A length of 8 reaches the faces at 4.5 and 7.5 but not the one at 10.5.
  EXPECT_EQ(world->RaycastAll(Forward({}), 8, Mask({0}), hits), 2);
}

TEST_F(QueryTest, OverlapQueriesClampToTheBufferAndHonourRotationAndLayers) {
  // Six colliders inside the probe, one outside, one on another layer.
  for (int i = 0; i < 6; ++i) Box("In", {-2.5f + i, 0, 0}, {0.5f, 0.5f, 0.5f});
  Box("Out", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
  Box("Preview", {0, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, kPreview);

  std::array<Collider*, 7> buffer{};
  // Marker pointers behind the five usable slots; they are compared, never dereferenced.
  buffer[5] = buffer[6] = reinterpret_cast<Collider*>(0x1);
  std::span<Collider*> five = std::span(buffer).first(5);
  // The probe takes half extents, so it spans x = -3 to 3 and meets all six boxes of the row; the
  // count returned is what was stored, not what was found.
  EXPECT_EQ(world->OverlapBox({0, 0, 0}, {3, 0.5f, 0.5f}, Quat(1, 0, 0, 0), five, Mask({0})), 5);
  for (int i = 0; i < 5; ++i) EXPECT_NE(buffer[i], nullptr);
  EXPECT_EQ(buffer[5], reinterpret_cast<Collider*>(0x1));
  std::array<Collider*, 16> big{};
  EXPECT_EQ(world->OverlapBox({0, 0, 0}, {3, 0.5f, 0.5f}, Quat(1, 0, 0, 0), big, Mask({0})), 6);
  // Without the mask the box on kPreview is counted as well: 6 + 1.
  EXPECT_EQ(world->OverlapBox({0, 0, 0}, {3, 0.5f, 0.5f}, Quat(1, 0, 0, 0), big), 7);

  // Turned upright, the thin box reaches "Out" and passes between the boxes of the row.
  Quat upright = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
  // The long side now spans y = -3 to 3 and reaches "Out", whose lower face is at 2.75. At 0.1 to
  // either side it fits the gap between the row's boxes, which starts 0.25 from the centre. If the
  // rotation were ignored, the row would be reported instead.
  int n = world->OverlapBox({0, 0, 0}, {3, 0.1f, 0.1f}, upright, big, Mask({0}));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(big[0]->GetEntity().GetName(), "Out");

  // Sphere: the row's boxes at x = +-0.5 reach within 0.25 + radius.
  EXPECT_EQ(world->OverlapSphere({0, 0, 0}, 0.2f, big, Mask({0})), 0);
  EXPECT_EQ(world->OverlapSphere({0, 0, 0}, 0.3f, big, Mask({0})), 2);
  EXPECT_EQ(Physics::OverlapSphere(*rt, {0, 0, 0}, 0.3f, std::span(big).first(1), Mask({0})), 1);
  // Two boxes lie within this radius, but an empty buffer has room for none of them.
  EXPECT_EQ(world->OverlapSphere({0, 0, 0}, 1, std::span<Collider*>()), 0);
}

TEST_F(QueryTest, ColliderRaycastTestsOnlyThatCollider) {
  BoxCollider* blocker = Box("Blocker", {0, 0, 5});
  BoxCollider* boundary = Box("Boundary", {0, 0, 10}, {4, 4, 1}, kPreview);
  // Being a trigger on another layer makes no difference here: the collider's own Raycast takes
  // neither a mask nor a trigger option. Its arguments are also ordered differently, with the hit
  // before the length.
  boundary->isTrigger = true;
  RaycastHit hit;
  ASSERT_TRUE(boundary->Raycast(Forward({}), hit, 100));
  EXPECT_EQ(hit.collider, boundary);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_FALSE(boundary->Raycast(Forward({}), hit, 9));
  EXPECT_FALSE(boundary->Raycast(Ray({0, 5, 0}, {0, 0, 1}), hit, 100));
  blocker->GetEntity().SetActive(false);
  EXPECT_FALSE(blocker->Raycast(Forward({}), hit, 100));
}

TEST_F(QueryTest, CollidersOfABodyReportTheBodyAndMoveWithIt) {
  Entity* root = Place("Figure", {0, 0, 10});
  auto* body = root->AddComponent<Rigidbody>();
  body->isKinematic = true;
  BoxCollider* torso = root->AddComponent<BoxCollider>();
  BoxCollider* arm = Box("Arm", {2, 0, 10}, {1, 1, 1}, kTarget, &root->GetTransform());

  RaycastHit hit;
  // At x = 2 the ray misses the torso, which ends at 0.5, and meets the arm, which spans 1.5 to
  // 2.5. The collider is the arm's, but the transform reported is the body's.
  ASSERT_TRUE(world->Raycast(Ray({2, 0, 0}, {0, 0, 1}), 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider, arm);
  EXPECT_EQ(hit.rigidbody, body);
  EXPECT_EQ(hit.transform, &root->GetTransform());
  EXPECT_EQ(arm->GetAttachedRigidbody(), body);
  EXPECT_EQ(torso->GetAttachedRigidbody(), body);
  EXPECT_EQ(world->BodyCount(), 1);

  // Layers and masks still apply to each collider of a body.
  EXPECT_FALSE(world->Raycast(Ray({2, 0, 0}, {0, 0, 1}), 100, Mask({0}), hit));

  // No step is run: moving the root carries the arm to z = 20, and its face to 19.5, by the next
  // query.
  root->GetTransform().SetPosition({0, 0, 20});
  ASSERT_TRUE(world->Raycast(Ray({2, 0, 0}, {0, 0, 1}), 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider, arm);
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);

  // Without the body the colliders are static again.
  rt->Destroy(body);
  rt->Step();
  ASSERT_TRUE(world->Raycast(Ray({2, 0, 0}, {0, 0, 1}), 100, kAllLayers, hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
  // With no body to report, the transform falls back to the collider's own entity.
  EXPECT_EQ(hit.transform, &arm->GetTransform());
  EXPECT_EQ(world->BodyCount(), 0);
}

}  // namespace
}  // namespace engine::test
