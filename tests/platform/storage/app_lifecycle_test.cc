// Stored settings across the phone's app lifecycle: a phone may end an app in the
// background without a word, so whatever is stored until the app goes to the
// background, including what components store in their own pause and focus
// moments, is in the database file itself when pause returns; coming back writes
// nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/storage/settings_store.h"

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

std::string ReadBytes(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value under `key` read by another connection to `file`; "<none>" when absent.
std::string ReadFromOtherConnection(const stdfs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string out = "<none>";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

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

  // The database file alone, as it stands without its write-ahead log.
  std::string ReadFromFileAlone(const std::string& key) {
    const stdfs::path copy = dir_ / "alone" / "settings.sqlite3";
    stdfs::remove_all(copy.parent_path());
    stdfs::create_directories(copy.parent_path());
    stdfs::copy_file(file_, copy);
    return ReadFromOtherConnection(copy, key);
  }
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> out;
    for (auto& e : stdfs::directory_iterator(dir_))
      if (e.is_regular_file()) out[e.path().filename().string()] = ReadBytes(e.path());
    return out;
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
    EXPECT_EQ(ReadFromOtherConnection(file_, key), value);
    EXPECT_EQ(ReadFromFileAlone(key), value);
  }
}

TEST_F(AppLifecycleSettings, TheFocusLossAloneAlsoPutsItsValuesInTheFile) {
  // A desktop window or a dialog over the app loses focus without a pause.
  rt_->SendAppFocus(false);
  EXPECT_EQ(ReadFromFileAlone("savedAtFocusLoss"), "yes");
}

TEST_F(AppLifecycleSettings, ComingBackWritesNothing) {
  rt_->SendAppPause(true);
  rt_->SendAppFocus(false);
  const auto before = Files();
  rt_->SendAppFocus(true);
  rt_->SendAppPause(false);
  rt_->Step();
  const auto after = Files();
  EXPECT_EQ(before.size(), after.size());
  for (const auto& [name, bytes] : before) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(after.count(name));
    EXPECT_TRUE(after.at(name) == bytes) << "changed on resume";
  }
}

}  // namespace
}  // namespace engine
