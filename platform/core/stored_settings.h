// Stored settings as the world holds them: a typed key-value store (int, float,
// string). The stores themselves (in memory, SQLite) are platform/storage's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SettingsStore {
 public:
  struct Entry {
    enum class Type { Int, Float, String };
    std::string key;
    Type type;
    std::string text;  // the value as text; floats in their shortest round-trip form
  };

  virtual ~SettingsStore() = default;

  // A key that is absent or holds another type answers the default.
  virtual int GetInt(std::string_view key, int def = 0) = 0;
  virtual float GetFloat(std::string_view key, float def = 0) = 0;
  virtual std::string GetString(std::string_view key, std::string_view def = "") = 0;

  // False (after one log line) when the write failed; the old value then stays, except in a
  // read-only store (SqliteSettingsStore::IsReadOnly). Setting a key with another type replaces
  // its type.
  virtual bool SetInt(std::string_view key, int value) = 0;
  virtual bool SetFloat(std::string_view key, float value) = 0;
  virtual bool SetString(std::string_view key, std::string_view value) = 0;

  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Sorted by key.
  virtual std::vector<Entry> All() = 0;

  // Makes earlier writes safe against power loss (called on pause and quit); writes already
  // survive the program being killed.
  virtual void Flush() {}
};

}  // namespace engine
