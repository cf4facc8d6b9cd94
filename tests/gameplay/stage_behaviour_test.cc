/*
 * Checks how a stage prepares its targets and how one round hands over to the next. Targets enter
 * the static list HumanBehaviour::Humans; the stage's first frame prunes and orders that list and
 * reports the start to Analytics. NextRound then takes the targets out one after another and makes
 * each the current one. As the list and the GameBehaviour fields are static, they outlive a
 * runtime and are reset around each test.
 */
#include <gmock/gmock.h>

#include "framework/framework_fixture.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/stage_behaviour.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics.h"

using namespace sniper;

namespace {

using namespace engine;

class StageStart : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    GameBehaviour::ResetStatics();
    GameBehaviour::stageIndex = 0;
    HumanBehaviour::Humans.clear();
    MakeRoot();
  }
  void TearDown() override {
    // The runtime goes first, so that anything its teardown still leaves in the statics is cleared
    // as well.
    FrameworkTest::TearDown();
    GameBehaviour::ResetStatics();
    HumanBehaviour::Humans.clear();
  }
  HumanBehaviour* Target(const std::string& name, int round, Transform* parent) {
    Entity* e = Entity::Create(name, parent);
    // Inactive while it is assembled, so the round index is set before the component first becomes
    // active.
    e->SetActive(false);
    auto* h = e->AddComponent<HumanBehaviour>();
    h->nRoundIndex = round;
    e->SetActive(true);
    return h;
  }
};

TEST_F(StageStart, PrunesInactiveTargetsOrdersByRoundAndSendsStart) {
  LogCapture log;
  Entity* stage = Entity::Create("Stage");
  stage->SetActive(false);
  stage->AddComponent<StageBehaviour>();
  // Made in the order 2, 1, 0, 1, so creation order cannot pass for round order.
  Target("Two", 2, &stage->GetTransform());
  HumanBehaviour* hidden = Target("Hidden", 1, &stage->GetTransform());
  Target("Zero", 0, &stage->GetTransform());
  Target("One", 1, &stage->GetTransform());
  stage->SetActive(true);
  // The hidden target is still listed here, so its absence below is the work of the stage start.
  ASSERT_EQ(HumanBehaviour::Humans.size(), 4u);
  hidden->GetEntity().SetActive(false);  // switched off before the stage start
  Ref<Entity> hiddenRef(&hidden->GetEntity());
  rt->Step();
  std::vector<std::string> order;
  for (auto& h : HumanBehaviour::Humans) order.push_back(h->GetEntity().GetName());
  EXPECT_THAT(order, ::testing::ElementsAre("Zero", "One", "Two"));
  EXPECT_EQ(StageBehaviour::GetRoundCount(), 3);
  EXPECT_FALSE(hiddenRef) << "destroyed at the stage start";
  auto& events = rt->Service<Analytics>().Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status, ProgressionStatus::Start);
  // stageIndex counts from 0, the reported name from 1.
  EXPECT_EQ(events[0].name, "Stage 1");
}

// A round hands over: the current target gives way to its replacement and goes, and the
// next target of the list is shown, leaves the list and becomes the current one.
TEST_F(StageStart, NextRoundHandsOverToTheNextTarget) {
  LogCapture quiet;  // bare targets have no hips
  // This entity carries no StageBehaviour, so the pruning seen in the test above does not take
  // Second, switched off below, out of the list.
  Entity* stage = Entity::Create("Stage");
  HumanBehaviour* first = Target("First", 0, &stage->GetTransform());
  Entity* replacement = Entity::Create("Replacement", &stage->GetTransform());
  first->m_switchObject = replacement;
  HumanBehaviour* second = Target("Second", 1, &stage->GetTransform());
  second->GetEntity().SetActive(false);
  rt->Step();
  ASSERT_FALSE(replacement->IsActiveSelf()) << "hidden before the first frame";

  StageBehaviour::NextRound();  // no current target yet: the first round starts
  EXPECT_EQ(HumanBehaviour::Current(), first);
  EXPECT_EQ(HumanBehaviour::Humans.size(), 1u);
  // Taken while the target still exists; after its destruction the plain pointer could no longer
  // be asked.
  Ref<Entity> firstEntity(&first->GetEntity());
  rt->Step();

  StageBehaviour::NextRound();
  EXPECT_TRUE(replacement->IsActiveSelf());
  EXPECT_TRUE(second->GetEntity().IsActiveSelf());
  EXPECT_EQ(HumanBehaviour::Current(), second);
  EXPECT_TRUE(HumanBehaviour::Humans.empty());
  // The handover itself shows right after the call; the old target's destruction is checked a
  // frame later.
  rt->Step();
  EXPECT_FALSE(firstEntity) << "the ended round's target is destroyed";

  StageBehaviour::NextRound();  // the list is empty: the last target still goes
  rt->Step();
  EXPECT_EQ(HumanBehaviour::Current(), nullptr);
}

TEST_F(StageStart, WithoutAStageTheStaticsAnswerNothing) {
  // These can be called with no stage present, and answer 0 and null.
  EXPECT_EQ(StageBehaviour::GetRoundCount(), 0);
  EXPECT_EQ(StageBehaviour::Boundary(), nullptr);
  StageBehaviour::NextRound();  // no targets: nothing happens
}

}  // namespace
