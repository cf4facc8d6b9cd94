/*
 * Boots the real content from scene 0 and checks which scenes end up open and what the start-up
 * leaves in the settings, the statics and the analytics. Stored values a boot should see are
 * written before it, since the start-up reads them. The clock is a manual one and frames run only
 * when a test asks for them, so each load gets a fixed number of frames to finish. Scene names are
 * compared in the order they were opened, so a scene too many or out of place fails as well.
 */
#include <gmock/gmock.h>

#include "app/headless.h"
#include "camera/canvas_behaviour.h"
#include "framework/application_behaviour.h"
#include "framework/c_sound.h"
#include "framework/message_queue.h"
#include "gameplay/c_game.h"
#include "gameplay/game_behaviour.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/register_engine.h"
#include "platform/scene/scene.h"
#include "platform/sdk/analytics.h"
#include "spine/loader.h"
#include "spine/play_behaviour.h"

using namespace sniper;

namespace {

using ::testing::ElementsAre;
using namespace engine;

// The start-up sequence on the game's real content.
class LoaderTest : public ::testing::Test {
 protected:
  // GameBehaviour keeps its state in statics, which outlive a runtime, so they are cleared before
  // one is built and again after it is gone.
  void SetUp() override {
    GameBehaviour::ResetStatics();
    RuntimeOptions o;
    o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
    rt = std::make_unique<Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    longshot::RegisterEverything(*rt);
  }
  // The runtime goes first, so whatever its teardown still writes to the statics is wiped as well.
  void TearDown() override {
    rt.reset();
    GameBehaviour::ResetStatics();
  }

  std::vector<std::string> OpenScenes() const {
    std::vector<std::string> names;
    for (int i = 0; i < rt->Scenes().SceneCount(); ++i)
      names.push_back(rt->Scenes().GetSceneAt(i).GetName());
    return names;
  }
  // The load is asynchronous and leads to further scenes, so nothing can be checked until these
  // frames have run.
  void Boot() {
    rt->Scenes().LoadSceneAsync(0, LoadSceneMode::Single);
    rt->Run(6);
  }

  std::unique_ptr<Runtime> rt;
};

TEST_F(LoaderTest, StartUpOpensTheInterfaceMainAndTutorialScenes) {
  // Capturing starts before the boot so that errors logged during loading are in the count at the
  // end.
  LogCapture log(false);
  Boot();
  EXPECT_THAT(OpenScenes(), ElementsAre("Startup", "MainUI", "Main", "Tutorial"));
  EXPECT_EQ(rt->Scenes().GetActiveScene().GetName(), "Tutorial");
  EXPECT_TRUE(GameBehaviour::IsTutorial());
  ASSERT_TRUE(ApplicationBehaviourBase::IsStartup());
  EXPECT_TRUE(ApplicationBehaviourBase::This->Game);
  EXPECT_TRUE(ApplicationBehaviourBase::This->MessageQueue);
  EXPECT_TRUE(ApplicationBehaviourBase::This->Sound);
  ASSERT_TRUE(PlayBehaviourBase::This);
  EXPECT_TRUE(PlayBehaviourBase::This->uiCanvas) << "the interface scene's canvas";
  EXPECT_TRUE(PlayBehaviourBase::This->layerScene);
  // The loader removed its own entity; the start-up scene stays open.
  EXPECT_TRUE(rt->Scenes().GetSceneByName("Startup").GetRootEntities().size() == 0 ||
              rt->Scenes().GetSceneByName("Startup").GetRootEntities()[0]->GetName() != "Loader");
  // Four scenes of the build list are not stages: with 14 scenes the stored value would be 10. The
  // default of -1 makes a missing key fail.
  EXPECT_EQ(rt->Settings().GetInt("EndStage", -1), rt->Scenes().BuildCount() - 4);
  EXPECT_EQ(rt->Settings().GetInt("UseVibrate", -1), 1);
  EXPECT_EQ(GameBehaviour::stageIndex, 0);
  EXPECT_EQ(rt->Service<Screen>().SleepTimeout(), kSleepTimeoutNever);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts(LogLevel::Error));
}

TEST_F(LoaderTest, StoredStageIndexIsReadOnceAndANegativeOneReadsAsZero) {
  rt->Settings().SetInt("StageIndex", -4);
  Boot();
  EXPECT_EQ(GameBehaviour::stageIndex, 0);
  // A second start-up scene, loaded while the root exists, removes its loader at once.
  rt->Settings().SetInt("StageIndex", 9);
  // Were the start-up work done again, the index would turn to 9 and this key would come back;
  // both are checked below.
  rt->Settings().DeleteKey("EndStage");
  rt->Scenes().LoadSceneAsync(0, LoadSceneMode::Additive);
  rt->Run(3);
  EXPECT_EQ(GameBehaviour::stageIndex, 0);
  EXPECT_FALSE(rt->Settings().HasKey("EndStage")) << "touched once per process";
  Scene second = rt->Scenes().GetSceneAt(rt->Scenes().SceneCount() - 1);
  EXPECT_EQ(second.GetName(), "Startup");
  for (Entity* e : second.GetRootEntities())
    EXPECT_NE(e->GetName(), "Loader") << "its loader is gone";
  int roots = 0;
  for (int i = 0; i < rt->Scenes().SceneCount(); ++i)
    for (Entity* e : rt->Scenes().GetSceneAt(i).GetRootEntities())
      if (e->GetName() == "Application(Clone)") ++roots;
  EXPECT_EQ(roots, 1);
}

// The reload must replace the Main opened here: had it been kept, the list would begin with Main
// instead of Startup.
TEST_F(LoaderTest, ALoaderWokenInAnotherSceneReloadsTheStartUpSceneAlone) {
  rt->Scenes().LoadSceneAsync("Main", LoadSceneMode::Single);
  rt->Step();
  ASSERT_EQ(rt->Scenes().GetActiveScene().GetName(), "Main");
  Entity::Create("StrayLoader")->AddComponent<Loader>();
  EXPECT_FALSE(ApplicationBehaviourBase::IsStartup());
  rt->Run(6);
  EXPECT_THAT(OpenScenes(), ElementsAre("Startup", "MainUI", "Main", "Tutorial"));
  EXPECT_TRUE(ApplicationBehaviourBase::IsStartup());
}

TEST_F(LoaderTest, ATutorialAlreadyWonLoadsTheStageOfTheStoredIndex) {
  rt->Settings().SetInt("Tutorial", 1);
  rt->Settings().SetInt("StageIndex", 3);
  Boot();
  const int stages = rt->Scenes().BuildCount() - 4;
  ASSERT_GT(stages, 0);
  EXPECT_EQ(GameBehaviour::GetEndStageIndex(), stages);
  EXPECT_FALSE(GameBehaviour::IsTutorial());
  // Stages follow the four other scenes and wrap round: index 3 gives scene 7 with ten stages, but
  // scene 4 with three. The stage number is the index plus one.
  EXPECT_EQ(rt->Scenes().GetActiveScene().GetBuildIndex(), 4 + 3 % stages);
  EXPECT_EQ(GameBehaviour::GetStageNumber(), 4);
  // No stage was left, so nothing completed; the stage start reports its number.
  std::vector<std::string> events;
  for (auto& e : rt->Service<Analytics>().Events())
    events.push_back(std::string(ProgressionStatusName(e.status)) + " " + e.name);
  EXPECT_THAT(events, ElementsAre("Start Stage 4"));
}

}  // namespace
