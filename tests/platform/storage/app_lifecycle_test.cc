// Stored settings across the phone's app lifecycle: a phone may end an app in the
// background without a word, so whatever is stored until the app goes to the
// background, including what components store in their own pause and focus
// moments, is in the database file itself when pause returns; coming back writes
// nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/storage/settings_store.h"
#include "support/settings_file.h"

namespace engine {
namespace {

namespace stdfs = std::filesystem;

// Stores a value in each moment of leaving, as a game keeps its progress.
class LeavingSaver : public Component {
 public:
  void OnAppPause(bool paused) override {
    if (paused) GetRuntime().Settings().SetInt("savedAtPause", 1);
  }
  void OnAppFocus(bool focused) override {
    if (!focused) GetRuntime().Settings().SetString("savedAtFocusLoss", "yes");
  }
};

class AppLifecycleSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = stdfs::temp_directory_path() /
           (std::string("longshot-lifecycle-") + test->name() + "-" + std::to_string(getpid()));
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
    file_ = dir_ / "settings.sqlite3";
    RuntimeOptions o;
    o.clock = std::make_shared<ManualClock>(0.1);
    o.readBuildList = false;
    o.settings = SqliteSettingsStore::Open(file_);
    rt_ = std::make_unique<Runtime>(std::move(o));
    Entity::Create("Saver")->AddComponent<LeavingSaver>();
    rt_->Step();
  }
  void TearDown() override {
    rt_.reset();
    stdfs::remove_all(dir_);
  }

  stdfs::path dir_, file_;
  std::unique_ptr<Runtime> rt_;
};

TEST_F(AppLifecycleSettings, WhatIsStoredUntilPauseIsInTheFileWhenPauseReturns) {
  rt_->Settings().SetInt("level", 12);
  // What a phone sends when the player switches away.
  rt_->SendAppPause(true);
  rt_->SendAppFocus(false);
  const std::pair<const char*, const char*> expected[] = {
      {"level", "12"}, {"savedAtPause", "1"}, {"savedAtFocusLoss", "yes"}};
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    EXPECT_EQ(testing_support::ReadSettingFromOtherConnection(file_, key), value);
    EXPECT_EQ(testing_support::ReadSettingFromFileAlone(file_, key), value);
  }
}

TEST_F(AppLifecycleSettings, TheFocusLossAloneAlsoPutsItsValuesInTheFile) {
  // A desktop window or a dialog over the app loses focus without a pause.
  rt_->SendAppFocus(false);
  EXPECT_EQ(testing_support::ReadSettingFromFileAlone(file_, "savedAtFocusLoss"), "yes");
}

TEST_F(AppLifecycleSettings, ComingBackWritesNothing) {
  rt_->SendAppPause(true);
  rt_->SendAppFocus(false);
  const auto before = testing_support::FilesIn(dir_);
  rt_->SendAppFocus(true);
  rt_->SendAppPause(false);
  rt_->Step();
  const auto after = testing_support::FilesIn(dir_);
  EXPECT_EQ(before.size(), after.size());
  for (const auto& [name, bytes] : before) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(after.count(name));
    EXPECT_TRUE(after.at(name) == bytes) << "changed on resume";
  }
}

}  // namespace
}  // namespace engine
