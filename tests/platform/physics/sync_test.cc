#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine::test
