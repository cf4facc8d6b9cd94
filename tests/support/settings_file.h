// Test helpers that read a settings database the way another program would: by a
// connection of its own, or from the database file alone (as it stands without its
// write-ahead log, which is what survives when only the file does).
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace testing_support {

// The value under `key` in `file`, read by another read-only connection; "<none>" when absent.
inline std::string ReadSettingFromOtherConnection(const std::filesystem::path& file,
                                                  const std::string& key) {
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

// The same from a copy of the database file alone, in a folder of its own beside it.
inline std::string ReadSettingFromFileAlone(const std::filesystem::path& file,
                                            const std::string& key) {
  const std::filesystem::path copy = file.parent_path() / "alone" / file.filename();
  std::filesystem::remove_all(copy.parent_path());
  std::filesystem::create_directories(copy.parent_path());
  std::filesystem::copy_file(file, copy);
  std::string out = ReadSettingFromOtherConnection(copy, key);
  std::filesystem::remove_all(copy.parent_path());
  return out;
}

// Every file of `dir` (not below it) by name, with its bytes: to show that nothing changed.
inline std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

}  // namespace testing_support
