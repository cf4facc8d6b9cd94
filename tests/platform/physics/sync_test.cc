#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace engine::test {
namespace {

using PhysicsSync = PhysicsTest;

// Queries skip re-reading placements when nothing moved; every other change
// must still reach the next query.
TEST_F(PhysicsSync, ChangesReachTheNextQueryWhenNothingMoved) {
  BoxCollider* box = Box("Wall", {0, 0, 10});
  RaycastHit hit;
  Ray ray({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(world->Raycast(ray, 100, Mask({0}), hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

  box->size = {1, 1, 3};  // a field change alone
  ASSERT_TRUE(world->Raycast(ray, 100, Mask({0}), hit));
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);

  box->GetEntity().SetLayer(kField);  // read live
  EXPECT_FALSE(world->Raycast(ray, 100, Mask({0}), hit));
  box->GetEntity().SetLayer(0);

  BoxCollider* nearer = Box("Near", {0, 0, 4});  // a newcomer
  ASSERT_TRUE(world->Raycast(ray, 100, Mask({0}), hit));
  EXPECT_EQ(hit.collider, nearer);

  nearer->GetEntity().SetActive(false);  // a leaver
  ASSERT_TRUE(world->Raycast(ray, 100, Mask({0}), hit));
  EXPECT_EQ(hit.collider, box);

  box->GetTransform().SetPosition({0, 0, 20});  // and a move
  ASSERT_TRUE(world->Raycast(ray, 100, Mask({0}), hit));
  EXPECT_NEAR(hit.distance, 18.5f, 1e-3f);
}

// A sync reads again only the placements whose transform moved since the last
// one (a parent's move counts for everything below it), and a ray against one
// standalone collider reads that one alone while the rest waits for the next sync.
TEST_F(PhysicsSync, OnlyMovedCollidersAreReadAgain) {
  Entity* group = Entity::Create("Group");
  BoxCollider* a = Box("A", {0, 0, 10});
  BoxCollider* b = Box("B", {5, 0, 10});
  a->GetTransform().SetParent(&group->GetTransform());
  b->GetTransform().SetParent(&group->GetTransform());
  BoxCollider* lone = Box("Lone", {-5, 0, 10});
  for (int i = 0; i < 20; ++i) Box("Still" + std::to_string(i), {float(i), 10, 10});
  world->Sync();
  struct Case {
    const char* what;
    std::function<void()> change;
    uint64_t reads;
  };
  const Case cases[] = {
      {"nothing moved", [] {}, 0},
      {"one collider moved",
       [&] {
         lone->GetTransform().SetPosition({-5, 0, 12});
       },
       1},
      {"their parent moved",
       [&] {
         group->GetTransform().SetPosition({0, 0, 1});
       },
       2},
      {"a move back and forth",
       [&] {
         a->GetTransform().Translate({1, 0, 0});
         a->GetTransform().Translate({-1, 0, 0});
       },
       1},
      {"a write of the same place",
       [&] { b->GetTransform().SetLocalPosition(b->GetTransform().GetLocalPosition()); }, 0},
  };
  for (const Case& c : cases) {
    c.change();
    uint64_t before = world->PlacementReads();
    world->Sync();
    EXPECT_EQ(world->PlacementReads() - before, c.reads) << c.what;
  }
  RaycastHit hit;
  Ray ray({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(world->Raycast(ray, 100, Mask({0}), hit));
  EXPECT_EQ(hit.collider, a);
  EXPECT_NEAR(hit.distance, 10.5f, 1e-3f);

  lone->GetTransform().SetPosition({0, 0, 3});
  a->GetTransform().SetPosition({0, 0, 30});
  uint64_t before = world->PlacementReads();
  ASSERT_TRUE(lone->Raycast(ray, hit, 100));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_EQ(world->PlacementReads() - before, 1u);
  // The collider moved meanwhile is placed by the next whole sync.
  ASSERT_TRUE(world->Raycast(ray, 100, Mask({0}), hit));
  EXPECT_EQ(hit.collider, lone);
  lone->GetEntity().SetActive(false);
  ASSERT_TRUE(world->Raycast(ray, 100, Mask({0}), hit));
  EXPECT_EQ(hit.collider, a);
  EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
}

// Bullet's broadphase hears of moved objects only when a step has a dynamic body
// to move; our queries must see a moved collider in the very frame it moved, and
// a dynamic body the static colliders where they stand at its step.
TEST_F(PhysicsSync, MovedCollidersAreSeenInTheFrameTheyMoved) {
  BoxCollider* wall = Box("Wall", {0, 0, 10});
  SphereCollider* post = Sphere("Post", {3, 0, 10});
  BoxCollider* carried = Box("Carried", {-3, 0, 10});
  carried->GetEntity().AddComponent<Rigidbody>()->isKinematic = true;
  rt->Run(3);  // steps with nothing dynamic in the world

  const Ray ahead({0, 0, 0}, {0, 0, 1});
  RaycastHit hit;
  RaycastHit hits[128];
  Collider* found[4] = {};
  for (int frame = 0; frame < 3; ++frame) {
    const float z = 20.0f + 5.0f * static_cast<float>(frame);
    wall->GetTransform().SetPosition({0, 0, z});
    post->GetTransform().SetPosition({0, 2, z});
    carried->GetTransform().SetPosition({0, -2, z});
    ASSERT_TRUE(world->Raycast(ahead, 100, Mask({0}), hit)) << frame;
    EXPECT_EQ(hit.collider, wall);
    EXPECT_NEAR(hit.distance, z - 0.5f, 1e-3f);
    EXPECT_FALSE(world->Raycast(Ray({0, 0, 5 + z}, {0, 0, -1}), 4, Mask({0}), hit))
        << "the old place is empty";
    ASSERT_TRUE(world->Raycast(Ray({0, -2, 0}, {0, 0, 1}), 100, Mask({0}), hit));
    EXPECT_EQ(hit.collider, carried) << "a kinematic body's collider moves with it";
    EXPECT_EQ(world->OverlapSphere({0, 2, z}, 0.1f, found), 1);
    EXPECT_EQ(found[0], post);
    EXPECT_EQ(world->OverlapBox({0, 0, 10}, {4, 4, 1}, Quat(1, 0, 0, 0), found), 0)
        << "nothing is left where they stood";
    rt->Step();
  }

  // So many moved at once that the query brings the broadphase up to date first.
  std::vector<BoxCollider*> crowd;
  for (int i = 0; i < 100; ++i) crowd.push_back(Box("Crowd", {50, 0, 5.0f + i}));
  world->Sync();
  for (int i = 0; i < 100; ++i) crowd[i]->GetTransform().SetPosition({0, 5, 5.0f + i});
  ASSERT_TRUE(world->Raycast(Ray({0, 5, 0}, {0, 0, 1}), 200, Mask({0}), hit));
  EXPECT_EQ(hit.collider, crowd[0]);
  EXPECT_EQ(world->RaycastAll(Ray({0, 5, 0}, {0, 0, 1}), 200, Mask({0}), hits), 100);
  EXPECT_FALSE(world->Raycast(Ray({50, 5, 0}, {0, 0, 1}), 200, Mask({0}), hit));
}

TEST_F(PhysicsSync, ADynamicBodyMeetsStaticCollidersWhereTheyStandAtItsStep) {
  BoxCollider* floor = Box("Floor", {0, 0, 0}, {4, 1, 4});
  // Moved about over many frames that step nothing dynamic.
  for (int i = 0; i < 20; ++i) {
    floor->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
    rt->Step();
  }
  floor->GetTransform().SetPosition({30, 0, 0});
  SphereCollider* ball = Sphere("Ball", {30, 2, 0});
  ball->GetEntity().AddComponent<Rigidbody>();
  rt->Run(100);
  EXPECT_NEAR(ball->GetTransform().GetPosition().y, 1.0f, 0.05f) << "it landed on the floor";
}

}  // namespace
}  // namespace engine::test
