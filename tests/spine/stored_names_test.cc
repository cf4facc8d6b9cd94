// The keys the start-up loader reads and writes, under their exact names: the
// player's stage survives from one run to the next through "StageIndex".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/game_service.h"
#include "platform/scene/scene.h"
#include "platform/storage/settings_store.h"
#include "spine/loader.h"
#include "spine/register.h"
#include "spine_fixture.h"

using namespace sniper;

namespace spine_test {
namespace {

class LoaderNames : public PlayRootTest {
 protected:
  void SetUp() override {
    PlayRootTest::SetUp();
    RegisterSpineComponents(rt->Types());
    GameService::stageIndex = -1;
  }
  void TearDown() override {
    GameService::stageIndex = -1;
    PlayRootTest::TearDown();
  }
};

TEST_F(LoaderNames, TheLoaderReadsStageIndexAndWritesEndStage) {
  rt->Scenes().SetBuildList({"Startup", "Interface", "Main", "Tutorial", "S1", "S2", "S3"});
  rt->Settings().SetInt("StageIndex", 6);
  MakeRoot();  // the loader then only reads the settings and removes itself
  engine::Entity::Create("Loader")->AddComponent<Loader>();
  EXPECT_EQ(GameService::stageIndex, 6);
  std::vector<std::string> keys;
  for (const auto& e : rt->Settings().All()) keys.push_back(e.key + "=" + e.text);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"EndStage=3", "StageIndex=6"}));
}

}  // namespace
}  // namespace spine_test
