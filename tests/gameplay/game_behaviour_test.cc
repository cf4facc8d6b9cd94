/*
 * Takes a CGame through stage changes on a small test runtime and checks which scene ends up open.
 * Tests ask for a next stage or a restart, step the runtime so the scene changes take effect, and
 * then read the static GameBehaviour state, the scene list, the stored settings and the analytics
 * events. The stage index and current stage are static, so the fixture resets them on both sides
 * of a test.
 */
#include <gmock/gmock.h>

#include "framework/framework_fixture.h"
#include "gameplay/c_game.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/humanoid_node.h"
#include "platform/core/log.h"
#include "platform/scene/scene.h"
#include "platform/sdk/analytics.h"

using namespace sniper;

namespace {

using namespace engine;

// Tutorial at build index 3 and two stage scenes (4 and 5).
class GameProgress : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // Build indices are positions in this list, so Startup is 0, Tutorial 3, Stage1 4 and Stage2
    // 5; the numbers expected below depend on this order.
    rt->Scenes().SetBuildList({"Startup", "Interface", "Main", "Tutorial", "Stage1", "Stage2"});
    GameBehaviour::ResetStatics();
    GameBehaviour::stageIndex = 0;
    MakeRoot();
    game = Entity::Create("Game")->AddComponent<CGame>();
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    // Reset after the base teardown, so that nothing the teardown still writes to the statics
    // reaches the next test.
    GameBehaviour::ResetStatics();
  }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (auto& e : rt->Service<Analytics>().Events())
      out.push_back(std::string(ProgressionStatusName(e.status)) + " " + e.name);
    return out;
  }
  CGame* game = nullptr;
};

TEST_F(GameProgress, TutorialFirstThenStagesCycleThroughTheStageScenes) {
  // No "Tutorial" setting is stored yet, so the first call opens the tutorial instead of a stage.
  game->NextStage();
  rt->Step();
  EXPECT_TRUE(GameBehaviour::IsTutorial());
  EXPECT_EQ(rt->Scenes().GetActiveScene().GetBuildIndex(), 3);

  // Winning the tutorial stores "Tutorial" = 1; leaving it sends Complete "Stage 0".
  rt->Settings().SetInt("Tutorial", 1);
  game->NextStage();
  rt->Step();
  EXPECT_EQ(GameBehaviour::GetCurrentStageScene().GetBuildIndex(), 4);
  EXPECT_FALSE(rt->Scenes().GetSceneByBuildIndex(3).IsValid()) << "the tutorial was unloaded";
  // Stage indices 1, 2 and 3 wrap over two scenes to 1, 0 and 1, which gives build indices 5, 4
  // and 5.
  const int expected[] = {5, 4, 5};
  for (int buildIndex : expected) {
    game->NextStage();
    rt->Step();
    EXPECT_EQ(GameBehaviour::GetCurrentStageScene().GetBuildIndex(), buildIndex);
  }
  EXPECT_EQ(rt->Settings().GetInt("StageIndex"), 3);
  EXPECT_EQ(GameBehaviour::GetStageNumber(), 4);
  // An event names the stage being left, so the fourth stage, still open, has none.
  EXPECT_THAT(Events(), ::testing::ElementsAre("Complete Stage 0", "Complete Stage 1",
                                               "Complete Stage 2", "Complete Stage 3"));
  // Exactly one stage scene is open.
  int stages = 0;
  for (int i = 0; i < rt->Scenes().SceneCount(); ++i)
    if (rt->Scenes().GetSceneAt(i).GetBuildIndex() >= 4) ++stages;
  EXPECT_EQ(stages, 1);
}

TEST_F(GameProgress, StageIndexArithmetic) {
  struct Case {
    int stageIndex, cutIndex, sceneIndex;
  };
  // With two stage scenes 23 wraps to 23 % 2 = 1. In C++ -3 % 2 is -1, because the remainder keeps
  // the sign of the dividend, yet the scene index must still come out as 0.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {23, 1, 1}, {-3, -1, 0}};
  for (const Case& c : cases) {
    GameBehaviour::stageIndex = c.stageIndex;
    EXPECT_EQ(GameBehaviour::GetStageIndex(true), c.cutIndex) << c.stageIndex;
    EXPECT_EQ(GameBehaviour::GetStageIndex(false), c.stageIndex);
    EXPECT_EQ(game->GetStageSceneIndex(true), c.sceneIndex) << c.stageIndex;
  }
  EXPECT_EQ(GameBehaviour::GetEndStageIndex(), 2);
}

// A restart reloads the same stage scene afresh and keeps the stage index; the fresh copy
// arrives in the frame the old one goes, so no frame is drawn without a stage.
TEST_F(GameProgress, RestartReloadsTheStageWithNoFrameWithoutIt) {
  rt->Settings().SetInt("Tutorial", 1);
  game->NextStage();
  rt->Step();
  const Scene before = GameBehaviour::GetCurrentStageScene();
  ASSERT_EQ(before.GetBuildIndex(), 4);

  game->StageRestart();
  for (int frame = 0; frame < 5; ++frame) {
    rt->Step();
    EXPECT_TRUE(rt->Scenes().GetSceneByBuildIndex(4).IsLoaded()) << "frame " << frame;
  }
  const Scene after = GameBehaviour::GetCurrentStageScene();
  EXPECT_EQ(after.GetBuildIndex(), 4);
  // Both copies have build index 4, so only the loaded state of the handles tells the old one from
  // the new one.
  EXPECT_FALSE(before.IsLoaded());
  EXPECT_TRUE(after.IsLoaded());
  EXPECT_EQ(rt->Scenes().GetActiveScene().GetBuildIndex(), 4);
  int copies = 0;
  for (int i = 0; i < rt->Scenes().SceneCount(); ++i)
    copies += rt->Scenes().GetSceneAt(i).GetBuildIndex() == 4 ? 1 : 0;
  EXPECT_EQ(copies, 1);
  // A restart is no progress: the index stays, nothing is stored and no event is sent.
  EXPECT_EQ(GameBehaviour::stageIndex, 0);
  EXPECT_FALSE(rt->Settings().HasKey("StageIndex"));
  EXPECT_TRUE(Events().empty());
}

// Restarting the tutorial (whose scene is no stage scene) changes nothing.
TEST_F(GameProgress, RestartInTheTutorialLoadsNothing) {
  game->NextStage();
  rt->Step();
  ASSERT_TRUE(GameBehaviour::IsTutorial());
  game->StageRestart();
  for (int frame = 0; frame < 3; ++frame) rt->Step();
  EXPECT_TRUE(GameBehaviour::IsTutorial());
  EXPECT_FALSE(rt->Scenes().GetSceneByBuildIndex(4).IsValid());
}

// The step after a round win stays in the stage while a target lives, and moves on once none does.
TEST_F(GameProgress, TheStepAfterAWinStaysWhileATargetLives) {
  rt->Settings().SetInt("Tutorial", 1);
  game->NextStage();
  rt->Step();
  LogCapture quiet;  // a bare target has no hips
  HumanBehaviour::Humans.clear();
  auto* alive = Entity::Create("Human")->AddComponent<HumanBehaviour>();
  game->funcNextStage({}, {});
  rt->Step();
  EXPECT_EQ(GameBehaviour::GetCurrentStageScene().GetBuildIndex(), 4);
  EXPECT_TRUE(Events().empty());

  // Clearing the flag directly makes the target stop counting without going through Dead.
  alive->isLife = false;
  game->funcNextStage({}, {});
  rt->Step();
  EXPECT_EQ(GameBehaviour::GetCurrentStageScene().GetBuildIndex(), 5);
  EXPECT_THAT(Events(), ::testing::ElementsAre("Complete Stage 1"));
  HumanBehaviour::Humans.clear();
}

TEST_F(GameProgress, StageLoadEndIgnoresAnythingButAScene) {
  // 4 is a valid stage build index, but the handler accepts only a boxed Scene, so neither an int
  // nor an empty value may set the current stage.
  game->funcStageLoadEnd(Value::Box(4), {});
  game->funcStageLoadEnd({}, {});
  EXPECT_FALSE(GameBehaviour::GetCurrentStageScene());
  EXPECT_FALSE(GameBehaviour::IsTutorial());
}

}  // namespace
