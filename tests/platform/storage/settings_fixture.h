// The settings tests' shared pieces: a fresh folder per test, raw file access and SQL on a
// connection of its own (as another program would touch the file).
#pragma once

#include <gtest/gtest.h>
#include <regex.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/storage/settings_store.h"

namespace engine::settings_test {

namespace stdfs = std::filesystem;
using Type = SettingsStore::Entry::Type;

inline stdfs::path MakeTempDir() {
  auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps two checkouts testing at once out of each other's folders.
  std::string name = std::string("longshot-") + test->test_suite_name() + "-" + test->name() + "-" +
                     std::to_string(getpid());
  std::replace(name.begin(), name.end(), '/', '_');
  auto dir = stdfs::temp_directory_path() / name;
  stdfs::remove_all(dir);
  stdfs::create_directories(dir);
  return dir;
}

inline std::string ReadBytes(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const stdfs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Runs SQL on its own connection, as another program touching the file would.
inline void Sql(const stdfs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

inline std::string SqlText(const stdfs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  std::string out = "<no row>";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// The entries of DIR whose whole name matches the extended regular expression PATTERN,
// sorted. POSIX's regex: under the sanitizers GCC 12 reports libstdc++'s <regex> as
// reading uninitialized memory, which it does not.
inline std::vector<stdfs::path> EntriesNamed(const stdfs::path& dir, const std::string& pattern) {
  regex_t re;
  if (regcomp(&re, ("^(" + pattern + ")$").c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
    ADD_FAILURE() << "not a regular expression: " << pattern;
    return {};
  }
  std::vector<stdfs::path> out;
  for (auto& e : stdfs::directory_iterator(dir))
    if (regexec(&re, e.path().filename().c_str(), 0, nullptr, 0) == 0) out.push_back(e.path());
  regfree(&re);
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<stdfs::path> CorruptCopies(const stdfs::path& dir) {
  return EntriesNamed(dir, R"(settings\.sqlite3\.corrupt-[0-9]{8}T[0-9]{6}Z(-[0-9]+)?)");
}

// File names and contents of a folder, to show that nothing in it changed.
inline std::map<std::string, std::string> Listing(const stdfs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : stdfs::directory_iterator(dir))
    out[e.path().filename().string()] = e.is_regular_file() ? ReadBytes(e.path()) : "<folder>";
  return out;
}

inline std::string Names(const std::map<std::string, std::string>& listing) {
  std::string out;
  for (auto& [name, bytes] : listing) out += name + " ";
  return out;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    file_ = dir_ / "settings.sqlite3";
  }
  void TearDown() override { stdfs::remove_all(dir_); }

  stdfs::path dir_, file_;
};

}  // namespace engine::settings_test
