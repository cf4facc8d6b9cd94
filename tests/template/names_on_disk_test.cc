// The names the template game's files rely on: the stored keys of the player's
// progress, with their defaults for a new player, and the field names its main
// scene sets on the loop's components.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/storage/settings_store.h"
#include "support/content_fields.h"
#include "support/probe.h"
#include "template/legacy_main_ui.h"
#include "template/level_text.h"
#include "template/main_scene.h"
#include "template/prefs_manager.h"
#include "template/runner.h"
#include "template/template_register.h"
#include "template/world.h"

using namespace tmpl;

namespace {

using namespace engine;

class TemplateNames : public test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    RegisterTemplateGame(*rt);
  }
};

TEST_F(TemplateNames, ProgressLivesUnderItsExactKeysWithItsDefaults) {
  struct Case {
    const char* key;
    int fresh;  // what a new player reads
    int (*get)();
    void (*set)(int);
  };
  const Case cases[] = {
      {"SkinNum", 0, &PrefsManager::SkinIndex, &PrefsManager::SkinIndex},
      {"ItemIndex", 0, &PrefsManager::ItemIndex, &PrefsManager::ItemIndex},
      {"TrailIndex", 0, &PrefsManager::TrailIndex, &PrefsManager::TrailIndex},
      {"ProgressSkinValue", 0, &PrefsManager::ProgressSkinValue, &PrefsManager::ProgressSkinValue},
      {"Gold", 0, &PrefsManager::Gold, &PrefsManager::Gold},
      {"ProgressSkinIndex", 1, &PrefsManager::ProgressSkinIndex, &PrefsManager::ProgressSkinIndex},
      {"LevelNum", 1, &PrefsManager::LevelNum, &PrefsManager::LevelNum},
  };
  SettingsStore& store = rt->Settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    store.DeleteAll();
    EXPECT_EQ(c.get(), c.fresh);
    c.set(37);
    ASSERT_EQ(store.All().size(), 1u);
    EXPECT_EQ(store.All()[0].key, c.key);
    EXPECT_EQ(store.GetInt(c.key, -1), 37);
    // A file of an earlier run is read under the same key.
    store.SetInt(c.key, 12);
    EXPECT_EQ(c.get(), 12);
  }
}

TEST_F(TemplateNames, LoopComponentsLoadUnderTheFieldNamesTheMainSceneUses) {
  struct Case {
    const char* type;
    const char* fields;
  };
  const Case cases[] = {
      {"MainScene", R"("ui": null, "world": null, "victoryEffect": null)"},
      {"World", R"("cameraUnit": null, "stages": [null], "winGameAction": [],
                   "loseGameAction": [])"},
      {"Legacy.MainUI",
       R"("TitleScreen": null, "PlayScreen": null, "WinScreen": null, "FailScreen": null)"},
      {"Runner", R"("m_main": null, "m_world": null, "m_joystick": null, "m_groundProbe": null,
                    "m_wallProbe": null, "onWin": [], "onLose": [])"},
      {"LevelText", R"("m_main": null)"},
  };
  std::vector<std::shared_ptr<Entity>> keep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_NE(test::LoadFromContent<Component>(*rt, c.type, c.fields, keep), nullptr);
  }
  // The level list keeps its length, so the loop knows how many levels there are.
  auto* world = test::LoadFromContent<World>(*rt, "World", R"("stages": [null, null, null])", keep);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->stages.size(), 3u);
}

}  // namespace
