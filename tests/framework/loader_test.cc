/*
 * Boots the game's real content on a runtime with a hand-driven clock and checks what start-up
 * leaves behind: the open scenes, the application root, the stored settings and the stage index. A
 * test that needs settings in place writes them before Boot, which loads build scene 0 and steps
 * the frames in which the loader opens the rest. GameBehaviour keeps its state in statics that
 * outlive a runtime, so the fixture resets them on both sides of each test.
 */
#include <gmock/gmock.h>

#include "camera/canvas_behaviour.h"
#include "camera/register.h"
#include "framework/application_behaviour.h"
#include "framework/c_game.h"
#include "framework/c_sound.h"
#include "framework/message_queue.h"
#include "framework/loader.h"
#include "framework/play_behaviour.h"
#include "framework/register.h"
#include "gameplay/game_behaviour.h"
#include "input/register.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/scene/scene.h"
#include "platform/sdk/analytics.h"

namespace {

using ::testing::ElementsAre;
using namespace engine;

// The start-up sequence on the game's real content.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameBehaviour::ResetStatics();
    RuntimeOptions o;
    o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
    rt = std::make_unique<Runtime>(std::move(o));
    RegisterFrameworkComponents(rt->Types());
    RegisterInputComponents(rt->Types());
    RegisterCameraComponents(rt->Types());
  }
  void TearDown() override {
    // The runtime goes first, so that whatever its components still write to the statics while
    // they are destroyed is wiped as well.
    rt.reset();
    GameBehaviour::ResetStatics();
  }

  std::vector<std::string> OpenScenes() const {
    std::vector<std::string> names;
    for (int i = 0; i < rt->Scenes().SceneCount(); ++i)
      names.push_back(rt->Scenes().GetSceneAt(i).GetName());
    return names;
  }
  // An async load completes only as frames pass, so the six steps belong to the boot: they cover
  // scene 0 and the scenes its loader opens in turn.
  void Boot() {
    rt->Scenes().LoadSceneAsync(0, LoadSceneMode::Single);
    rt->Run(6);
  }

  std::unique_ptr<Runtime> rt;
};

TEST_F(LoaderTest, StartUpOpensTheInterfaceMainAndTutorialScenes) {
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
  // The end stage is the build count less four, so a build of exactly four scenes stores 0. The
  // default of -1 keeps a missing key apart from that 0.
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
  // Start-up writes this key, so deleting it shows whether the second start-up scene runs that
  // step again.
  rt->Settings().DeleteKey("EndStage");
  rt->Scenes().LoadSceneAsync(0, LoadSceneMode::Additive);
  rt->Run(3);
  EXPECT_EQ(GameBehaviour::stageIndex, 0);
  EXPECT_FALSE(rt->Settings().HasKey("EndStage")) << "touched once per process";
  Scene second = rt->Scenes().GetSceneAt(rt->Scenes().SceneCount() - 1);
  EXPECT_EQ(second.GetName(), "Startup");
  EXPECT_EQ(second.GetRootCount(), 0u) << "its loader entity is gone";
  int roots = 0;
  for (int i = 0; i < rt->Scenes().SceneCount(); ++i)
    for (Entity* e : rt->Scenes().GetSceneAt(i).GetRootEntities())
      if (e->GetName() == "Application(Clone)") ++roots;
  EXPECT_EQ(roots, 1);
}

TEST_F(LoaderTest, ALoaderWokenInAnotherSceneReloadsTheStartUpSceneAlone) {
  rt->Scenes().LoadSceneAsync("Main", LoadSceneMode::Single);
  rt->Step();
  ASSERT_EQ(rt->Scenes().GetActiveScene().GetName(), "Main");
  Entity::Create("StrayLoader")->AddComponent<Loader>();
  // The loader is awake by now, yet the root is still missing: it comes with the start-up scene,
  // which loads in the frames below.
  EXPECT_FALSE(ApplicationBehaviourBase::IsStartup());
  rt->Run(6);
  EXPECT_THAT(OpenScenes(), ElementsAre("Startup", "MainUI", "Main", "Tutorial"));
  EXPECT_TRUE(ApplicationBehaviourBase::IsStartup());
}

TEST_F(LoaderTest, ATutorialAlreadyWonLoadsTheStageOfTheStoredIndex) {
  // With no stage scene in the build, the stage index cuts to 0 instead of dividing by zero.
  rt->Settings().SetInt("Tutorial", 1);
  rt->Settings().SetInt("StageIndex", 3);
  LogCapture log;
  Boot();
  EXPECT_EQ(GameBehaviour::GetEndStageIndex(), rt->Scenes().BuildCount() - 4);
  // Holds for a build without stage scenes: 4 - 4 gives an end index of 0, and build indexes 0 to
  // 3 are the only ones, so asking for scene 4 logs an error.
  if (GameBehaviour::GetEndStageIndex() <= 0) {
    EXPECT_EQ(GameBehaviour::GetStageIndex(true), 0);
    EXPECT_EQ(ApplicationBehaviourBase::This->Game->GetStageSceneIndex(true), 0);
    EXPECT_TRUE(log.Contains("no scene with build index 4", LogLevel::Error));
  }
  // The stage number counts from one, 3 + 1 = 4, and follows the stored index even where
  // GetStageIndex cuts to 0.
  EXPECT_EQ(GameBehaviour::GetStageNumber(), 4);
  EXPECT_TRUE(rt->Service<Analytics>().Events().empty()) << "no stage was left yet";
}

}  // namespace
