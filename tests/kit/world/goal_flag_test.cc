/*
 * Builds a goal of kinematic blocks and pillars, then checks that it holds still until touched,
 * bursts on the first touch and stands again after Init. The tests go through Init, then Touch,
 * then steps of the runtime, because a burst shows as movement only once physics has run. Places
 * are recorded before the touch and compared by index with the same bodies afterwards.
 */
#include "kit/world/goal_flag.h"

#include <gmock/gmock.h>

#include "kit/world/world_fixture.h"

using namespace kit;

namespace engine::test {
namespace {

class Goal : public WorldTest {
 protected:
  // A goal at (0, 0, 5): three blocks under "Blocks" (and one inactive one, left
  // out), and two pillars beside them.
  void SetUp() override {
    WorldTest::SetUp();
    Entity* e = Entity::Create("Goal");
    // The goal stays inactive while its children and fields are filled in, so GoalFlag first
    // becomes active, at the end of SetUp, with blockParent and pillars already set.
    e->SetActive(false);
    e->GetTransform().SetPosition({0, 0, 5});
    Entity* blocks = Entity::Create("Blocks", &e->GetTransform());
    for (int i = 0; i < 3; ++i) Body("Block", {-1.0f + i, 2, 0}, &blocks->GetTransform());
    // Switched off before the goal is activated, and named differently from the blocks, so a
    // wrongly collected spare shows up by name as well as by count.
    Body("Spare", {0, 3, 0}, &blocks->GetTransform())->GetEntity().SetActive(false);
    goal = e->AddComponent<GoalFlag>();
    goal->blockParent.Reset(&blocks->GetTransform());
    goal->pillars = {Body("PillarL", {-1.5f, 1, 0}, &e->GetTransform()),
                     Body("PillarR", {1.5f, 1, 0}, &e->GetTransform())};
    e->SetActive(true);
  }
  Rigidbody* Body(std::string name, Vec3 local, Transform* parent) {
    Entity* e = Entity::Create(std::move(name), parent);
    e->GetTransform().SetLocalPosition(local);
    e->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    return e->AddComponent<Rigidbody>();
  }
  // Blocks come first, then pillars. The tests index into this order, so blockPlaces below has to
  // list its places the same way.
  std::vector<Rigidbody*> All() const {
    std::vector<Rigidbody*> all;
    for (const auto& b : goal->Blocks()) all.push_back(b.Get());
    for (const auto& p : goal->pillars) all.push_back(p.Get());
    return all;
  }
  GoalFlag* goal = nullptr;
};

TEST_F(Goal, CollectsTheActiveBlocksAndStaysFrozenUntilTouched) {
  ASSERT_EQ(goal->Blocks().size(), 3u);
  for (const auto& b : goal->Blocks()) EXPECT_EQ(b->GetEntity().GetName(), "Block");
  goal->Init();
  std::vector<Vec3> placed;
  for (Rigidbody* body : All()) {
    EXPECT_TRUE(body->isKinematic);
    placed.push_back(body->GetTransform().GetPosition());
  }
  rt->Run(50);  // a second under gravity
  for (size_t i = 0; i < placed.size(); ++i)
    EXPECT_EQ(All()[i]->GetTransform().GetPosition(), placed[i]) << i;
}

TEST_F(Goal, TouchBurstsEveryPieceAwayFromJustBehindTheGoal) {
  goal->Init();
  std::vector<Vec3> placed;
  for (Rigidbody* body : All()) placed.push_back(body->GetTransform().GetPosition());
  goal->Touch();
  EXPECT_TRUE(goal->IsBroken());
  rt->Run(10);
  for (size_t i = 0; i < placed.size(); ++i) {
    Rigidbody* body = All()[i];
    EXPECT_FALSE(body->isKinematic);
    Vec3 moved = body->GetTransform().GetPosition() - placed[i];
    // The explosion sits at (0, 0, 4): everything flies on toward +z.
    EXPECT_GT(moved.z, 0.05f) << body->GetEntity().GetName();
  }
}

TEST_F(Goal, OnlyTheFirstTouchBurstsUntilInitRebuildsIt) {
  // Gravity would change the block's speed on every step and hide whether a repeated Touch had
  // added any.
  rt->Service<PhysicsWorld>().SetGravity({0, 0, 0});
  goal->Init();
  goal->Touch();
  rt->Step();
  Rigidbody* block = All()[0];
  Vec3 speed = block->GetVelocity();
  // Without a real speed here, the later comparison would also pass for a block that had not moved
  // at all.
  ASSERT_GT(glm::length(speed), 0.1f);
  // A probe reports the player on every frame it stays inside the goal.
  for (int frame = 0; frame < 5; ++frame) {
    goal->Touch();
    rt->Step();
  }
  EXPECT_NEAR(glm::length(block->GetVelocity()), glm::length(speed), 1e-3f);

  goal->Init();
  EXPECT_FALSE(goal->IsBroken());
  rt->Run(5);
  // Local places from SetUp in the order of All: x = -1 + i gives -1, 0 and 1 for the blocks, then
  // the two pillars.
  const Vec3 blockPlaces[] = {{-1, 2, 0}, {0, 2, 0}, {1, 2, 0}, {-1.5f, 1, 0}, {1.5f, 1, 0}};
  std::vector<Rigidbody*> all = All();
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_TRUE(all[i]->isKinematic);
    EXPECT_EQ(all[i]->GetTransform().GetLocalPosition(), blockPlaces[i]) << i;
    EXPECT_TRUE(NearlyEqual(all[i]->GetTransform().GetLocalRotation(), Quat(1, 0, 0, 0))) << i;
  }
  goal->Touch();
  rt->Run(5);
  EXPECT_GT(all[0]->GetTransform().GetLocalPosition().z, 0.01f) << "it bursts again";
}

}  // namespace
}  // namespace engine::test
