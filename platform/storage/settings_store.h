// Stored settings: a persistent, typed key-value store (int, float, string) that writes through
// on every set, backed by SQLite, with an in-memory variant for tests.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/stored_settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

const char* SettingsTypeName(SettingsStore::Entry::Type type);  // "int", "float", "string"

// The typed values behind both stores.
class SettingsValues {
 public:
  using Value = std::variant<int, float, std::string>;  // index = Entry::Type

  const Value* Find(std::string_view key) const;
  void Set(std::string_view key, Value value);
  void Erase(std::string_view key);
  void Clear() { values_.clear(); }
  std::vector<SettingsStore::Entry> All() const;

  int GetInt(std::string_view key, int def) const;
  float GetFloat(std::string_view key, float def) const;
  std::string GetString(std::string_view key, std::string_view def) const;

 private:
  std::map<std::string, Value, std::less<>> values_;
};

// A store whose reads all come from its in-memory values.
class MirroredSettingsStore : public SettingsStore {
 public:
  int GetInt(std::string_view key, int def = 0) override { return values_.GetInt(key, def); }
  float GetFloat(std::string_view key, float def = 0) override {
    return values_.GetFloat(key, def);
  }
  std::string GetString(std::string_view key, std::string_view def = "") override {
    return values_.GetString(key, def);
  }
  bool HasKey(std::string_view key) override { return values_.Find(key) != nullptr; }
  std::vector<Entry> All() override { return values_.All(); }

 protected:
  SettingsValues values_;
};

class MemorySettingsStore : public MirroredSettingsStore {
 public:
  bool SetInt(std::string_view key, int value) override;
  bool SetFloat(std::string_view key, float value) override;
  bool SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override { values_.Erase(key); }
  void DeleteAll() override { values_.Clear(); }
};

// One table in one SQLite file, WAL mode, one small transaction per set. Reads come from a
// mirror loaded at open and updated only after a write has committed.
class SqliteSettingsStore : public MirroredSettingsStore {
 public:
  // Always answers a usable store. A file that SQLite cannot read as settings (damaged pages,
  // another table, a settings table that lost its primary key, a named pipe or other
  // non-file in its place) is moved aside (FILE.corrupt-<UTC time>) and a fresh one is
  // started with every row that could still be read from the damaged one. A readable file that
  // cannot be written (a read-only data folder, a side file that cannot be made) is read and kept
  // as it is: the store is then read-only (IsReadOnly()). When nothing can be opened at all, the
  // store keeps settings in memory for this run only. Either way IsPersistent() is false.
  static std::unique_ptr<SqliteSettingsStore> Open(const std::filesystem::path& file);

  ~SqliteSettingsStore() override;
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  bool IsPersistent() const { return db_ != nullptr; }
  // The stored values were read but nothing can be written: every set, delete and clear logs
  // that it failed and answers false, yet takes effect in memory until the store closes, so the
  // game plays on as if it had been stored.
  bool IsReadOnly() const { return readOnly_; }
  const std::filesystem::path& File() const { return file_; }

  bool SetInt(std::string_view key, int value) override;
  bool SetFloat(std::string_view key, float value) override;
  bool SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Flush() override;

 private:
  explicit SqliteSettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

  // Opens (or creates) the inspected file for writing and loads it; false with the reason.
  bool TryOpen(std::string& why);
  void Close();
  bool Write(std::string_view key, SettingsValues::Value value);
  // Stores VALUES in the freshly opened file.
  void Keep(const SettingsValues& values);
  bool Run(sqlite3_stmt* stmt, std::string_view what);
  void LogReadOnly(std::string_view what) const;

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  bool readOnly_ = false;
};

// Opens DATADIR/settings.sqlite3, creating DATADIR when it is missing.
std::unique_ptr<SettingsStore> OpenSettings(const std::filesystem::path& dataDir);

// A look at a settings file that changes nothing: it writes, creates and moves no file, not even
// SQLite's side files. Sorted by key; empty with the reason in `why` when there is no file or
// SQLite cannot read it as settings.
std::optional<std::vector<SettingsStore::Entry>> ReadSettingsFile(const std::filesystem::path& file,
                                                                  std::string& why);

}  // namespace engine
