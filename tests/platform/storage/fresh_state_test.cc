// A settings file that holds nothing yet is a new player's, not a damaged one:
// it is opened in place, nothing is moved aside and nothing is logged.
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "tests/platform/storage/settings_fixture.h"

namespace engine {
namespace {

using settings_test::Sql;
namespace stdfs = std::filesystem;

struct Fresh {
  const char* name;
  std::function<void(const stdfs::path& file)> make;
};

TEST(SettingsFreshState, AnEmptyButValidFileIsOpenedInPlaceWithoutAWord) {
  const Fresh cases[] = {
      {"no file", [](const stdfs::path&) {}},
      {"a file of no bytes", [](const stdfs::path& f) { std::ofstream(f, std::ios::binary); }},
      // What a run that stopped before its first set leaves behind.
      {"the settings table without rows",
       [](const stdfs::path& f) {
         auto store = SqliteSettingsStore::Open(f);
         ASSERT_TRUE(store->SetInt("x", 1));
         store->DeleteAll();
       }},
      {"a database without tables",
       [](const stdfs::path& f) { Sql(f, "PRAGMA user_version = 0; VACUUM"); }},
  };
  const stdfs::path dir =
      stdfs::temp_directory_path() / ("longshot-SettingsFreshState-" + std::to_string(getpid()));
  for (const Fresh& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(dir);
    stdfs::create_directories(dir);
    const stdfs::path file = dir / "settings.sqlite3";
    {
      LogCapture quiet;
      c.make(file);
    }
    LogCapture log;
    auto store = SqliteSettingsStore::Open(file);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->IsReadOnly());
    EXPECT_TRUE(store->All().empty());
    EXPECT_EQ(store->GetInt("StageIndex", 4), 4);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u)
        << ::testing::PrintToString(log.Texts(LogLevel::Info));
    for (const auto& e : stdfs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos)
          << e.path() << " was set aside";
    ASSERT_TRUE(store->SetInt("StageIndex", 2));
    store.reset();
    EXPECT_EQ(SqliteSettingsStore::Open(file)->GetInt("StageIndex"), 2) << "the same file";
  }
  stdfs::remove_all(dir);
}

}  // namespace
}  // namespace engine
