// The stored switches the framework reads, under their exact keys: a settings
// file from an earlier version holds the player's choices under these names.
#include <gtest/gtest.h>

#include <functional>

#include "framework/c_sound.h"
#include "framework/config.h"
#include "framework_fixture.h"
#include "platform/storage/settings_store.h"

using namespace sniper;

namespace framework_test {
namespace {

TEST_F(FrameworkTest, SwitchesAreReadUnderTheirExactKeys) {
  MakeRoot();
  auto* sound = engine::Entity::Create("Sound")->AddComponent<CSound>();
  struct Case {
    const char* key;
    std::function<bool()> on;
  };
  const Case cases[] = {
      {"NotBgsound", [] { return Config::IsBgsound(); }},
      {"NotSound", [] { return Config::IsSound(); }},
      {"NotSound", [sound] { return sound->IsSoundOn(); }},
      {"NotVibration", [] { return Config::IsVibrate(); }},
  };
  engine::SettingsStore& store = rt->Settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    store.DeleteAll();
    EXPECT_TRUE(c.on()) << "on for a new player";
    store.SetInt(c.key, 1);
    EXPECT_FALSE(c.on());
    store.SetInt(c.key, 0);
    EXPECT_TRUE(c.on());
  }
  store.DeleteAll();
  store.SetFloat("AimSensitivity", 2.5f);
  EXPECT_FLOAT_EQ(Config::AimSensitivity(), 2.5f);
}

}  // namespace
}  // namespace framework_test
