#include <gmock/gmock.h>

#include "framework/framework_fixture.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/stage_behaviour.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics.h"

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
    FrameworkTest::TearDown();
    GameBehaviour::ResetStatics();
    HumanBehaviour::Humans.clear();
  }
  HumanBehaviour* Target(const std::string& name, int round, Transform* parent) {
    Entity* e = Entity::Create(name, parent);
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
  Target("Two", 2, &stage->GetTransform());
  HumanBehaviour* hidden = Target("Hidden", 1, &stage->GetTransform());
  Target("Zero", 0, &stage->GetTransform());
  Target("One", 1, &stage->GetTransform());
  stage->SetActive(true);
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
  EXPECT_EQ(events[0].name, "Stage 1");
}

TEST_F(StageStart, WithoutAStageTheStaticsAnswerNothing) {
  EXPECT_EQ(StageBehaviour::GetRoundCount(), 0);
  EXPECT_EQ(StageBehaviour::Boundary(), nullptr);
  StageBehaviour::NextRound();  // no targets: nothing happens
}

}  // namespace
