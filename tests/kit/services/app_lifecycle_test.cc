// The kit's managers across the phone's lifecycle, on a real settings file: when
// the app goes to the background the last access and the player's sound settings
// are in the database file itself (the phone may end the app there), the muted
// volume of the pause is never stored, and coming back writes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kit/services/access_manager.h"
#include "kit/services/device_manager.h"
#include "kit/services/register_access_device.h"
#include "kit/services/register_sound.h"
#include "kit/services/sound_manager.h"
#include "platform/core/entity.h"
#include "platform/core/local_time.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"
#include "platform/scene/resources.h"
#include "platform/storage/settings_store.h"
#include "support/settings_file.h"

using namespace kit;

namespace {

namespace fs = std::filesystem;

class KitAppLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("longshot-kit-lifecycle-" + std::to_string(getpid()));
    fs::remove_all(dir);
    engine::RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/sound";
    o.clock = std::make_shared<engine::ManualClock>(0.125);
    o.readBuildList = false;
    o.settings = engine::OpenSettings(dir);
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    RegisterAccessDeviceComponents(rt->Types());
    RegisterSoundManagerComponents(rt->Types());
    rt->Service<engine::LocalClock>().SetNow(engine::FromLocal({2026, 6, 1, 9, 0, 0}));
    engine::Entity* kit = engine::Entity::Create("Kit");
    kit->SetActive(false);
    kit->AddComponent<AccessManager>();
    kit->AddComponent<DeviceManager>();
    kit->SetActive(true);
    auto sound = rt->GetResources().LoadTemplate("Prefabs/SoundManager");
    ASSERT_TRUE(sound);
    rt->Instantiate(*sound);
    rt->Run(12);
    SoundManager::VolumeOneShot(0.25f);
    SoundManager::VolumeLoop(0.5f);
  }
  void TearDown() override {
    rt.reset();
    fs::remove_all(dir);
  }
  // The player switches away, as a phone reports it.
  void Leave() {
    rt->Service<engine::LocalClock>().SetNow(engine::FromLocal({2026, 6, 1, 9, 30, 0}));
    rt->SendAppPause(true);
    rt->SendAppFocus(false);
  }

  fs::path dir;
  std::unique_ptr<engine::Runtime> rt;
};

TEST_F(KitAppLifecycle, InTheBackgroundTheFileHoldsTheLastAccessAndThePlayersVolumes) {
  Leave();
  const fs::path file = dir / "settings.sqlite3";
  EXPECT_EQ(testing_support::ReadSettingFromFileAlone(file, "LastAccess"), "2026-06-01T09:30:00");
  // Pause silences the sound for the moment only; the stored volumes stay the player's.
  EXPECT_EQ(testing_support::ReadSettingFromFileAlone(file, "VolumeOneShot"), "0.25");
  EXPECT_EQ(testing_support::ReadSettingFromFileAlone(file, "VolumeLoop"), "0.5");
  EXPECT_TRUE(DeviceManager::Pause);
  EXPECT_FALSE(DeviceManager::Focus);
}

TEST_F(KitAppLifecycle, ComingBackWritesNothing) {
  Leave();
  const auto before = testing_support::FilesIn(dir);
  rt->SendAppFocus(true);
  rt->SendAppPause(false);
  rt->Run(2);
  EXPECT_FALSE(DeviceManager::Pause);
  EXPECT_TRUE(DeviceManager::Focus);
  const auto after = testing_support::FilesIn(dir);
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [name, bytes] : before) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(after.count(name));
    EXPECT_TRUE(after.at(name) == bytes) << "changed on resume";
  }
  EXPECT_FLOAT_EQ(SoundManager::VolumeOneShot(), 0.25f);
}

}  // namespace
