/*
 * Drives the scene manager through requests and frame steps. Loading and unloading are
 * asynchronous: a call returns an operation and changes what the scene handle reports, while
 * entities are created or destroyed in the next Step, so most tests make their requests, step once
 * and then read the journal with Take. The tests use numbers from the fixture build list, where 0
 * is Startup, 1 is Interface, 2 is Main and 4 is Stage1; inserting a scene before these would
 * shift them.
 */
#include <gmock/gmock.h>

#include "platform/core/log.h"
#include "platform/scene/scene.h"
#include "support/probe.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using Scenes = RuntimeTest;

TEST_F(Scenes, BuildListComesFromBuildJson) {
  auto& sm = rt->Scenes();
  EXPECT_EQ(sm.BuildCount(), 6);
  EXPECT_EQ(sm.BuildIndexOf("Main"), 2);
  // Names are matched with case, and -1 means not in the list.
  EXPECT_EQ(sm.BuildIndexOf("main"), -1);
}

TEST_F(Scenes, LoadAwaitedByATaskRunsCreationThenTheTaskThenOnStart) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  // The runtime is passed as a parameter and not captured. A coroutine lambda's captures live in
  // the lambda object, which is gone after this statement, while its parameters are kept in the
  // coroutine's frame and still valid after the co_await.
  host->StartTask([](Runtime& r) -> Routine {
    auto op = r.Scenes().LoadSceneAsync(4);
    Scene s = r.Scenes().GetSceneByBuildIndex(4);
    Journal().push_back(std::string("started, loaded=") + (s.IsLoaded() ? "yes" : "no") +
                        " valid=" + (s.IsValid() ? "yes" : "no"));
    co_await op;
    Journal().push_back(std::string("callback, loaded=") + (s.IsLoaded() ? "yes" : "no"));
    r.Scenes().SetActiveScene(s);
  }(*rt));
  // StartTask runs the task at once up to its first co_await, so this line is there before any
  // Step. The handle is already valid although nothing has loaded.
  EXPECT_THAT(Take(), ElementsAre("started, loaded=no valid=yes"));
  // The waiting task resumes after the new entities' OnCreate and OnEnable but before their
  // OnStart, which comes a frame later. A task can therefore still set entities up before they
  // start.
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("Stage1:OnCreate", "Stage1:OnEnable", "Stage1/child:OnCreate",
                                  "Stage1/child:OnEnable", "callback, loaded=yes"));
  EXPECT_EQ(rt->Scenes().GetActiveScene().GetName(), "Stage1");
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("Stage1:OnStart", "Stage1/child:OnStart", "Stage1:OnUpdate",
                                  "Stage1/child:OnUpdate", "Stage1:OnLateUpdate",
                                  "Stage1/child:OnLateUpdate"));
  // References inside the scene file point at the scene's own entities.
  Entity* root = rt->Scenes().GetActiveScene().GetRootEntities().at(0);
  EXPECT_EQ(root->GetChild(0)->GetComponent<Probe>()->other.Get(), root);
}

TEST_F(Scenes, OperationsCompleteInRequestOrder) {
  auto& sm = rt->Scenes();
  std::vector<std::string> order;
  auto a = sm.LoadSceneAsync(1);
  auto b = sm.LoadSceneAsync("Main");
  a->OnCompleted([&](AsyncOperation&) { order.push_back("Interface"); });
  b->OnCompleted([&](AsyncOperation&) { order.push_back("Main"); });
  EXPECT_EQ(sm.SceneCount(), 3);  // untitled, and both scenes while they load
  rt->Step();
  EXPECT_THAT(order, ElementsAre("Interface", "Main"));
  Take();

  Scene main = sm.GetSceneByName("Main");
  auto unload = sm.UnloadSceneAsync(main);
  ASSERT_TRUE(unload);
  // Unloading reads as not loaded at once, and a new load of the same scene starts a fresh copy.
  EXPECT_FALSE(main.IsLoaded());
  EXPECT_FALSE(sm.GetSceneByName("Main").IsValid());
  // Requested while the old copy is still waiting to be unloaded. The step must finish the unload
  // first, as the expected order shows: the old entities go, children before parents, and then the
  // new ones appear, parents first.
  auto again = sm.LoadSceneAsync(2);
  EXPECT_FALSE(sm.UnloadSceneAsync(main)) << "a scene that is not loaded cannot be unloaded";
  rt->Step();
  std::vector<std::string> lifetime;
  // Drops the per-frame lines, which come from every loaded scene and would blur the order of
  // creation and destruction.
  for (auto& line : Take())
    if (line.find("Update") == std::string::npos && line.find("Start") == std::string::npos)
      lifetime.push_back(line);
  EXPECT_THAT(lifetime, ElementsAre("Main/child:OnDisable", "Main/child:OnDestroy",
                                    "Main:OnDisable", "Main:OnDestroy", "Main:OnCreate",
                                    "Main:OnEnable", "Main/child:OnCreate", "Main/child:OnEnable"));
  // The stale handle keeps its build index and name.
  EXPECT_EQ(main.GetBuildIndex(), 2);
  EXPECT_EQ(main.GetName(), "Main");
  EXPECT_TRUE(sm.GetSceneByBuildIndex(2).IsLoaded());
  // Both handles have build index 2, but a handle stands for one particular load, so they differ.
  EXPECT_FALSE(sm.GetSceneByBuildIndex(2) == main);
}

TEST_F(Scenes, SingleLoadReplacesOpenScenesButNotPersistentEntities) {
  auto& sm = rt->Scenes();
  Entity* keeper = Entity::Create("Keeper");
  AddProbe(keeper, "keeper");
  sm.DontDestroyOnLoad(keeper);
  Entity* loser = Entity::Create("Loser");
  AddProbe(loser, "loser");
  // The raw pointer must not be used once the entity is destroyed; the Ref turns false and can be
  // tested. `keeper` may still be used directly below because it survives the load.
  Ref<Entity> loserRef(loser);
  sm.LoadSceneAsync(1);
  rt->Step();
  Take();
  sm.LoadSceneAsync(0, LoadSceneMode::Single);
  rt->Step();
  auto log = Take();
  EXPECT_THAT(log, ::testing::Contains("loser:OnDestroy"));
  EXPECT_THAT(log, ::testing::Contains("Interface:OnDestroy"));
  EXPECT_THAT(log, ::testing::Not(::testing::Contains("keeper:OnDestroy")));
  EXPECT_FALSE(loserRef);
  EXPECT_TRUE(keeper->IsActiveInHierarchy());
  // The persistent scene is not counted, although it still holds the keeper.
  EXPECT_EQ(sm.SceneCount(), 1);
  EXPECT_EQ(sm.GetActiveScene().GetName(), "Startup");
  EXPECT_EQ(keeper->GetScene(), sm.PersistentScene());
}

TEST_F(Scenes, UnloadingTheActiveSceneFallsBackToTheNewestLoadedScene) {
  auto& sm = rt->Scenes();
  sm.LoadSceneAsync(1);
  sm.LoadSceneAsync(2);
  rt->Step();
  Scene main = sm.GetSceneByName("Main");
  ASSERT_TRUE(sm.SetActiveScene(main));
  sm.UnloadSceneAsync(main);
  // No Step has run since the unload request: the active scene changes at once, so the entity
  // created next does not land in a scene that is about to go.
  EXPECT_EQ(sm.GetActiveScene().GetName(), "Interface");
  Entity* e = Entity::Create("New");
  EXPECT_EQ(e->GetScene().GetName(), "Interface");
}

TEST_F(Scenes, BadSceneIsReportedAndNotLoaded) {
  LogCapture log;
  // The fault is found only when the file is read during the step, so an operation is returned
  // here. It still ends as done, and `failed` has to be read as well. An unknown build index is
  // known at once and gives no operation.
  auto op = rt->Scenes().LoadSceneAsync("Broken");
  Scene s = op->scene;
  rt->Step();
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(op->failed);
  EXPECT_FALSE(s.IsValid());
  EXPECT_TRUE(log.Contains("entity 'X': Probe: field 'lable': unknown field", LogLevel::Error));
  EXPECT_FALSE(rt->Scenes().LoadSceneAsync(99));
  EXPECT_TRUE(log.Contains("no scene with build index 99"));
}

}  // namespace
}  // namespace engine::test
