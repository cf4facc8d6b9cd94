// The frame in which each step of an asynchronous scene load or unload becomes
// visible, when the request comes from inside a frame (an update, a late update or
// a task): never the frame of the request, always the next one.
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "platform/core/routine.h"
#include "platform/scene/scene.h"
#include "support/probe.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Runs `request` once, in the update or late phase of the frame it is armed for.
class Requester : public Component {
 public:
  std::function<void()> request;
  uint64_t frame = 0;
  bool late = false;
  void OnUpdate() override {
    if (!late) Fire();
  }
  void OnLateUpdate() override {
    if (late) Fire();
  }
  void Fire() {
    if (request && GetRuntime().GetTime().frameCount == frame) std::exchange(request, {})();
  }
};

class SceneTiming : public RuntimeTest {
 protected:
  std::string Frame() { return "@" + std::to_string(rt->GetTime().frameCount); }
  // The journal's lifecycle lines of the scene's root, each with the frame it came in.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const std::string& line : Take())
      if (line.rfind("Stage1:", 0) == 0 && line.find("Update") == std::string::npos)
        out.push_back(line);
    return out;
  }
};

TEST_F(SceneTiming, ALoadAskedForInAFrameCompletesInTheNextOne) {
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "late update" : "update");
    TearDown();
    SetUp();
    auto* r = Entity::Create("Requester")->AddComponent<Requester>();
    r->late = late;
    r->frame = 2;
    std::vector<std::string> seen;
    r->request = [&] {
      auto op = rt->Scenes().LoadSceneAsync(4);
      seen.push_back("asked" + Frame());
      op->OnCompleted([&](AsyncOperation&) { seen.push_back("completed" + Frame()); });
    };
    rt->Run(2);
    EXPECT_THAT(seen, ElementsAre("asked@2"));
    EXPECT_THAT(Lines(), ElementsAre());
    EXPECT_FALSE(rt->Scenes().GetSceneByBuildIndex(4).IsLoaded());
    rt->Step();
    EXPECT_THAT(seen, ElementsAre("asked@2", "completed@3"));
    EXPECT_THAT(Lines(), ElementsAre("Stage1:OnCreate", "Stage1:OnEnable"));
    EXPECT_TRUE(rt->Scenes().GetSceneByBuildIndex(4).IsLoaded());
    rt->Step();
    EXPECT_THAT(Lines(), ElementsAre("Stage1:OnStart"));
  }
}

TEST_F(SceneTiming, AnUnloadAskedForInAFrameReadsAsUnloadedAtOnceAndDestroysInTheNextFrame) {
  rt->Scenes().LoadSceneAsync(4);
  rt->Run(2);
  Take();
  Scene stage = rt->Scenes().GetSceneByBuildIndex(4);
  ASSERT_TRUE(stage.IsLoaded());
  auto* r = Entity::Create("Requester")->AddComponent<Requester>();
  r->frame = rt->GetTime().frameCount + 1;
  std::vector<std::string> seen;
  r->request = [&] {
    auto op = rt->Scenes().UnloadSceneAsync(stage);
    seen.push_back(std::string("asked, loaded=") + (stage.IsLoaded() ? "yes" : "no"));
    op->OnCompleted([&](AsyncOperation&) { seen.push_back("completed" + Frame()); });
  };
  const uint64_t asked = r->frame;
  rt->Step();
  EXPECT_THAT(seen, ElementsAre("asked, loaded=no"));
  EXPECT_THAT(Lines(), ElementsAre()) << "nothing is destroyed in the frame of the request";
  rt->Step();
  EXPECT_THAT(seen, ElementsAre("asked, loaded=no", "completed@" + std::to_string(asked + 1)));
  EXPECT_THAT(Lines(), ElementsAre("Stage1:OnDisable", "Stage1:OnDestroy"));
}

TEST_F(SceneTiming, ALoadAwaitedByATaskStartedInAFrameResumesItInTheNextFrame) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  rt->Step();
  std::vector<std::string> seen;
  host->StartTask([](Runtime& r, std::vector<std::string>& seen) -> Routine {
    co_await NextFrame{};
    seen.push_back("asked@" + std::to_string(r.GetTime().frameCount));
    co_await r.Scenes().LoadSceneAsync(4);
    seen.push_back("resumed@" + std::to_string(r.GetTime().frameCount));
  }(*rt, seen));
  rt->Step();
  EXPECT_THAT(seen, ElementsAre("asked@2"));
  rt->Step();
  EXPECT_THAT(seen, ElementsAre("asked@2", "resumed@3"));
}

}  // namespace
}  // namespace engine::test
