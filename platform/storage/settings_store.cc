#include "platform/storage/settings_store.h"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/core/float_chars.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"

namespace engine {
namespace stdfs = std::filesystem;
using Type = SettingsStore::Entry::Type;

namespace {

constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

std::string FloatText(float value) {
  char buffer[32];
  auto result = ToChars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
  return buffer;
}

bool Exists(const stdfs::path& path) {
  std::error_code ec;
  return stdfs::exists(stdfs::symlink_status(path, ec));
}

stdfs::path WithSuffix(const stdfs::path& path, std::string_view suffix) {
  return stdfs::path(path.string() + std::string(suffix));
}

bool AnyPresent(const stdfs::path& file) {
  if (Exists(file)) return true;
  for (auto* suffix : kSideSuffixes)
    if (Exists(WithSuffix(file, suffix))) return true;
  return false;
}

// Renames FILE and its side files to FILE.corrupt-<stamp>[-N] (the side files keep their
// suffixes, so SQLite can still open the moved pair). Never replaces an existing file.
bool MoveAside(const stdfs::path& file, stdfs::path& moved, std::string& why) {
  const std::string base = file.string() + ".corrupt-" + UtcStamp();
  moved = base;
  for (int n = 2; AnyPresent(moved); ++n) moved = base + "-" + std::to_string(n);

  std::error_code ec;
  if (Exists(file)) stdfs::rename(file, moved, ec);
  for (auto* suffix : kSideSuffixes) {
    if (ec) break;
    if (Exists(WithSuffix(file, suffix)))
      stdfs::rename(WithSuffix(file, suffix), WithSuffix(moved, suffix), ec);
  }
  if (ec) why = ec.message();
  return !ec;
}

// First column (or COLUMN) of every row, as text; false on an SQLite error.
bool Rows(sqlite3* db, const char* sql, std::vector<std::string>& out, int column = 0) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    out.emplace_back(text ? text : "");
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

bool IsFile(const stdfs::path& path) {
  std::error_code ec;
  return stdfs::is_regular_file(path, ec);
}

// A file: URI naming PATH, with QUERY; every byte that could read as URI syntax is escaped.
std::string FileUri(const stdfs::path& path, std::string_view query) {
  std::error_code ec;
  const stdfs::path absolute = stdfs::absolute(path, ec);
  const std::string text = (ec ? path : absolute).string();
  std::string uri = text.starts_with('/') ? "file://" : "file:";
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    }
  }
  uri += '?';
  uri += query;
  return uri;
}

// The whole of TEXT as a number; a sign, spaces or anything else around it are refused.
template <class T>
bool ParseExactly(std::string_view text, T& out) {
  auto [end, ec] = FromChars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The first bytes of a value, printable, for a log line.
std::string Shown(const unsigned char* text, int bytes) {
  constexpr int kMaxShown = 40;
  std::string out;
  for (int i = 0; text && i < bytes && i < kMaxShown; ++i)
    out += text[i] < 0x20 || text[i] == 0x7f ? '?' : static_cast<char>(text[i]);
  if (bytes > kMaxShown) out += "...";
  return out;
}

// The value of a row of `settings` as its stored type; nothing (after one warning naming the
// key) when the value is not one of that type, so a key never reads as a value it does not hold.
std::optional<SettingsValues::Value> RowValue(sqlite3_stmt* stmt, const std::string& key,
                                              const std::string& name) {
  const int typeStorage = sqlite3_column_type(stmt, 1);
  const sqlite3_int64 type = typeStorage == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 1) : -1;
  const int storage = sqlite3_column_type(stmt, 2);
  std::string problem;
  switch (type) {
    case static_cast<int>(Type::Int): {
      if (storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
      } else if (storage == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(stmt, 2);
        if (v == std::trunc(v) && v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
      } else if (storage == SQLITE_TEXT) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        int v = 0;
        if (ParseExactly(std::string_view(text, sqlite3_column_bytes(stmt, 2)), v)) return v;
      }
      problem = "is not a whole number in the int range";
      break;
    }
    case static_cast<int>(Type::Float): {
      // SQLite stores a NaN as NULL.
      if (storage == SQLITE_NULL) return std::nanf("");
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        return static_cast<float>(sqlite3_column_double(stmt, 2));
      if (storage == SQLITE_TEXT) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        float v = 0;
        if (ParseExactly(std::string_view(text, sqlite3_column_bytes(stmt, 2)), v)) return v;
      }
      problem = "is not a number";
      break;
    }
    case static_cast<int>(Type::String): {
      if (storage != SQLITE_NULL) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        return std::string(text ? text : "", sqlite3_column_bytes(stmt, 2));
      }
      problem = "is not a text";
      break;
    }
    default: {
      auto* typeText = sqlite3_column_text(stmt, 1);
      Log::Warning("settings: ignoring \"" + key + "\" in " + name + ": unknown type \"" +
                   Shown(typeText, sqlite3_column_bytes(stmt, 1)) + "\"");
      return std::nullopt;
    }
  }
  const std::string shown =
      storage == SQLITE_NULL
          ? std::string("NULL")
          : "\"" + Shown(sqlite3_column_text(stmt, 2), sqlite3_column_bytes(stmt, 2)) + "\"";
  Log::Warning("settings: ignoring \"" + key + "\" in " + name + ": its " +
               SettingsTypeName(static_cast<Type>(type)) + " value " + shown + " " + problem);
  return std::nullopt;
}

// Every readable row of `settings` into OUT; false with the reason on an SQLite error.
bool LoadRows(sqlite3* db, const std::string& name, SettingsValues& out, std::string& why) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &stmt, nullptr) !=
      SQLITE_OK) {
    why = sqlite3_errmsg(db);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key(keyText ? keyText : "", sqlite3_column_bytes(stmt, 0));
    if (auto value = RowValue(stmt, key, name)) out.Set(key, std::move(*value));
  }
  if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

// Unreadable: an I/O error, which says nothing certain about what the file holds.
enum class Verdict { Sound, Damaged, Busy, Unreadable };

// Opens URI read-only, checks that it holds settings (or nothing yet) and loads them into OUT
// when given. Unlike a read-write connection, closing it never checkpoints into the file or
// deletes its side files, so a bad file is moved aside untouched.
Verdict Read(const std::string& uri, const std::string& name, SettingsValues* out, std::string& why,
             bool forWriting = false) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc == SQLITE_OK) sqlite3_busy_timeout(db, 250);
  std::vector<std::string> check, objects, columns, keys;
  Verdict verdict = Verdict::Sound;
  auto failed = [&] {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // A lock held by another program says nothing about the file's health.
    const int code = (db ? sqlite3_errcode(db) : rc) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return Verdict::Busy;
    return code == SQLITE_IOERR ? Verdict::Unreadable : Verdict::Damaged;
  };
  if (rc != SQLITE_OK || !Rows(db, "PRAGMA quick_check", check) ||
      !Rows(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", objects) ||
      !Rows(db, "PRAGMA table_info(settings)", columns, 1) ||
      !Rows(db, "PRAGMA table_info(settings)", keys, 5)) {
    verdict = failed();
  } else if (check.empty() || check.front() != "ok") {
    verdict = Verdict::Damaged;
    why = "integrity check: " + (check.empty() ? std::string("no answer") : check.front());
  } else if (!objects.empty() && columns != std::vector<std::string>{"key", "type", "value"}) {
    verdict = Verdict::Damaged;
    why = "not a settings database: no table settings(key, type, value)";
  } else if (forWriting && !columns.empty() && keys.front() != "1") {
    // Without it every set would add a row instead of replacing one.
    verdict = Verdict::Damaged;
    why = "the settings table has lost its primary key on key";
  } else if (out && !columns.empty()) {
    std::string loadWhy;
    if (!LoadRows(db, name, *out, loadWhy)) {
      verdict = failed();
      why = loadWhy;
    }
  }
  sqlite3_close(db);
  return verdict;
}

// Why FILE or one of its side files is no file SQLite may open, or empty. Opening a named
// pipe waits for a writer that never comes, and a device or socket is no database either.
std::string NotARegularFile(const stdfs::path& file) {
  std::vector<stdfs::path> paths{file};
  for (auto* suffix : kSideSuffixes) paths.push_back(WithSuffix(file, suffix));
  for (const stdfs::path& path : paths) {
    if (!Exists(path)) continue;
    std::error_code ec;
    const stdfs::file_type type = stdfs::status(path, ec).type();
    const char* kind = nullptr;
    switch (type) {
      // A folder is reported by SQLite itself; a link to nothing is made a file by it.
      case stdfs::file_type::regular:
      case stdfs::file_type::not_found:
      case stdfs::file_type::directory:
        break;
      case stdfs::file_type::fifo:
        kind = "a named pipe";
        break;
      case stdfs::file_type::socket:
        kind = "a socket";
        break;
      case stdfs::file_type::block:
      case stdfs::file_type::character:
        kind = "a device";
        break;
      default:
        kind = "not a regular file";
        break;
    }
    if (kind != nullptr) return path.string() + " is " + kind + ", not a regular file";
  }
  return {};
}

// Every row of `settings` that can still be read from a damaged FILE, in the order they
// were written (later rows of a key win), into OUT; answers how many were read. The table
// is scanned without its index, so a damaged index loses nothing, and the scan stops at
// the first page it cannot read.
int Salvage(const stdfs::path& file, SettingsValues& out) {
  if (!IsFile(file)) return 0;
  // With an odd side file, only a reader that opens none of them.
  const bool oddSideFile = !NotARegularFile(file).empty();
  int kept = 0;
  for (const char* query : {"mode=ro", "immutable=1"}) {
    if (oddSideFile && std::string_view(query) == "mode=ro") continue;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(FileUri(file, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 250);
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings NOT INDEXED ORDER BY rowid",
                             -1, &stmt, nullptr) == SQLITE_OK ||
          sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &stmt, nullptr) ==
              SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
          auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
          if (keyText == nullptr) continue;
          const std::string key(keyText, sqlite3_column_bytes(stmt, 0));
          if (auto value = RowValue(stmt, key, file.string())) {
            out.Set(key, std::move(*value));
            ++kept;
          }
        }
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    if (kept > 0) break;
    out.Clear();
  }
  return static_cast<int>(out.All().size());
}

// Judges an existing file by what SQLite can read of it.
Verdict Inspect(const stdfs::path& file, std::string& why) {
  if (const std::string odd = NotARegularFile(file); !odd.empty()) {
    why = odd;
    return Verdict::Damaged;
  }
  const Verdict verdict = Read(FileUri(file, "mode=ro"), file.string(), nullptr, why, true);
  if (verdict == Verdict::Sound || verdict == Verdict::Busy) return verdict;
  // A sound file can still refuse a plain reader: in a read-only folder SQLite cannot make the
  // -shm file a reader of a WAL database needs, and a folder in the way of FILE-wal cannot be
  // opened. Read as a file nothing changes, it shows whether its contents are sound.
  std::string unchangingWhy;
  if (Read(FileUri(file, "immutable=1"), file.string(), nullptr, unchangingWhy, true) ==
      Verdict::Sound)
    return Verdict::Sound;
  // A directory in the file's place reads as an I/O error too, and is moved aside.
  return verdict == Verdict::Unreadable && IsFile(file) ? Verdict::Unreadable : Verdict::Damaged;
}

// Whether the write-ahead log WAL holds a change: a frame after its 32-byte header whose salt
// matches the header's. A log that holds only its header, or frames of an earlier round that
// a checkpoint already copied, holds nothing the file lacks.
bool WalHasFrames(const stdfs::path& wal) {
  if (!IsFile(wal)) return false;
  std::FILE* in = std::fopen(wal.c_str(), "rb");
  if (in == nullptr) return true;  // cannot tell: say it may
  unsigned char header[32 + 24];
  const size_t read = std::fread(header, 1, sizeof header, in);
  std::fseek(in, 0, SEEK_END);
  const long size = std::ftell(in);
  std::fclose(in);
  auto word = [&](int at) {
    return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
           (uint32_t{header[at + 2]} << 8) | uint32_t{header[at + 3]};
  };
  if (read < sizeof header || (word(0) & ~1u) != 0x377f0682u) return false;
  const uint32_t pageSize = word(8) == 1 ? 65536 : word(8);
  if (size < static_cast<long>(32 + 24 + pageSize)) return false;
  return word(32 + 8) == word(16) && word(32 + 12) == word(20);
}

// Reads FILE into OUT without writing, creating or moving anything. With both side files there,
// SQLite reads the write-ahead log through them and leaves them as they are; otherwise FILE is
// read as a file nothing changes, since a plain reader would make the side files.
Verdict LookAt(const stdfs::path& file, SettingsValues& out, std::string& why) {
  const std::string name = file.string();
  const stdfs::path wal = WithSuffix(file, "-wal");
  if (IsFile(wal) && IsFile(WithSuffix(file, "-shm"))) {
    const Verdict verdict = Read(FileUri(file, "mode=ro&readonly_shm=1"), name, &out, why);
    if (verdict == Verdict::Sound || verdict == Verdict::Busy) return verdict;
    out.Clear();
  }
  if (WalHasFrames(wal))
    Log::Warning("settings: reading " + name + " without the latest changes, which are in " +
                 wal.string() + ": reading them would change files in its folder");
  return Read(FileUri(file, "immutable=1"), name, &out, why);
}

// SQLite quietly discards side files it finds without their database; they are kept aside
// instead, the way a damaged database is.
void MoveOrphansAside(const stdfs::path& file) {
  std::string found;
  for (auto* suffix : kSideSuffixes) {
    if (!Exists(WithSuffix(file, suffix))) continue;
    if (!found.empty()) found += ", ";
    found += WithSuffix(file, suffix).string();
  }
  if (found.empty()) return;
  stdfs::path moved;
  std::string why;
  if (MoveAside(file, moved, why))
    Log::Warning("settings: found " + found + " without the database " + file.string() +
                 "; moved them to " + moved.string() + " with their suffixes");
  else
    Log::Warning("settings: found " + found + " without the database " + file.string() +
                 " and could not move them to " + moved.string() + " (" + why +
                 "); SQLite will discard them");
}

}  // namespace

const char* SettingsTypeName(Type type) {
  switch (type) {
    case Type::Int:
      return "int";
    case Type::Float:
      return "float";
    case Type::String:
      return "string";
  }
  return "?";
}

// ---- SettingsValues

const SettingsValues::Value* SettingsValues::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void SettingsValues::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
}

void SettingsValues::Erase(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

std::vector<SettingsStore::Entry> SettingsValues::All() const {
  std::vector<SettingsStore::Entry> out;
  out.reserve(values_.size());
  for (auto& [key, value] : values_) {
    SettingsStore::Entry entry{key, static_cast<Type>(value.index()), {}};
    if (auto* i = std::get_if<int>(&value)) entry.text = std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) entry.text = FloatText(*f);
    if (auto* s = std::get_if<std::string>(&value)) entry.text = *s;
    out.push_back(std::move(entry));
  }
  return out;
}

int SettingsValues::GetInt(std::string_view key, int def) const {
  auto* v = Find(key);
  auto* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : def;
}

float SettingsValues::GetFloat(std::string_view key, float def) const {
  auto* v = Find(key);
  auto* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

std::string SettingsValues::GetString(std::string_view key, std::string_view def) const {
  auto* v = Find(key);
  auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(def);
}

// ---- MemorySettingsStore

bool MemorySettingsStore::SetInt(std::string_view key, int value) {
  values_.Set(key, value);
  return true;
}

bool MemorySettingsStore::SetFloat(std::string_view key, float value) {
  values_.Set(key, value);
  return true;
}

bool MemorySettingsStore::SetString(std::string_view key, std::string_view value) {
  values_.Set(key, std::string(value));
  return true;
}

// ---- SqliteSettingsStore

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::Open(const stdfs::path& file) {
  std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(file));
  const std::string name = file.string();
  std::string why;
  const bool existed = Exists(file);
  if (!existed) MoveOrphansAside(file);
  // Only a file SQLite cannot read is moved aside; a sound one that cannot be written stays.
  const Verdict verdict = existed ? Inspect(file, why) : Verdict::Sound;
  if (verdict == Verdict::Busy) {
    Log::Error("settings: " + name + " is in use by another program (" + why +
               "); settings will not persist this run");
    return store;
  }
  if (verdict == Verdict::Unreadable) {
    Log::Error("settings: " + name + " could not be read (" + why +
               "); left in place, settings will not persist this run");
    return store;
  }
  SettingsValues salvaged;
  int kept = 0;
  if (verdict == Verdict::Damaged) {
    kept = Salvage(file, salvaged);
    const std::string keptText = kept == 0
                                     ? std::string("no stored setting could be read from it")
                                     : std::to_string(kept) + " stored setting" +
                                           (kept == 1 ? "" : "s") + " could still be read from it";
    stdfs::path moved;
    std::string moveWhy;
    if (!MoveAside(file, moved, moveWhy)) {
      Log::Error("settings: " + name + " is unusable (" + why + ") and could not be moved to " +
                 moved.string() + " (" + moveWhy + "); " + keptText +
                 "; settings will not persist this run");
      store->values_ = std::move(salvaged);
      return store;
    }
    Log::Warning("settings: " + name + " was unusable (" + why + "); moved it to " +
                 moved.string() + "; " + keptText +
                 (kept == 0 ? ", starting on defaults" : ", they are kept in a fresh file"));
  }
  if (store->TryOpen(why)) {
    if (kept > 0) store->Keep(salvaged);
    return store;
  }
  if (kept > 0) {
    Log::Error("settings: cannot open " + name + " for writing (" + why +
               "); the settings read from the damaged file last until the game quits");
    store->values_ = std::move(salvaged);
    return store;
  }
  if (existed && verdict == Verdict::Sound) {
    std::string lookWhy;
    if (LookAt(file, store->values_, lookWhy) == Verdict::Sound) {
      store->readOnly_ = true;
      Log::Error("settings: cannot write " + name + " (" + why +
                 "); using its stored values read-only: changes last until the game quits");
      return store;
    }
    store->values_.Clear();
  }
  Log::Error("settings: cannot open " + name + " for writing (" + why +
             "); settings will not persist this run");
  return store;
}

SqliteSettingsStore::~SqliteSettingsStore() {
  Close();
}

void SqliteSettingsStore::Close() {
  for (auto* stmt : {&upsert_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteSettingsStore::TryOpen(std::string& why) {
  values_.Clear();
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto sqlFail = [&] {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return false;
  };
  if (rc != SQLITE_OK) return sqlFail();
  // SQLite falls back to reading a file it may not write; every set would then fail.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    why = "the file is read-only";
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 250);

  std::vector<std::string> mode, columns;
  if (!Rows(db_, "PRAGMA journal_mode=WAL", mode)) return sqlFail();
  if (mode.empty() || mode.front() != "wal")
    Log::Warning("settings: " + file_.string() + " stays in journal mode " +
                 (mode.empty() ? std::string("?") : mode.front()));
  // In WAL mode NORMAL keeps commits safe from a killed program; Flush() covers power loss.
  if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
      !Rows(db_, "PRAGMA table_info(settings)", columns, 1))
    return sqlFail();
  if (columns.empty() && sqlite3_exec(db_,
                                      "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, "
                                      "type INTEGER NOT NULL, value)",
                                      nullptr, nullptr, nullptr) != SQLITE_OK)
    return sqlFail();

  auto prepare = [&](const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
  };
  if (!prepare("INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)",
               &upsert_) ||
      !prepare("DELETE FROM settings WHERE key = ?1", &delete_) ||
      !prepare("DELETE FROM settings", &deleteAll_))
    return sqlFail();
  if (!LoadRows(db_, file_.string(), values_, why)) {
    Close();
    values_.Clear();
    return false;
  }
  return true;
}

void SqliteSettingsStore::Keep(const SettingsValues& values) {
  // One transaction: the fresh file holds all of them or, after a failure, none.
  const bool began = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  bool ok = began;
  for (const SettingsStore::Entry& e : values.All()) {
    if (!ok) break;
    if (const SettingsValues::Value* value = values.Find(e.key)) ok = Write(e.key, *value);
  }
  if (began &&
      sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
    ok = false;
  if (!ok) {
    Log::Error("settings: cannot keep the settings read from the damaged file in " +
               file_.string() + ": " + sqlite3_errmsg(db_) + "; they last until the game quits");
    for (const SettingsStore::Entry& e : values.All())
      if (const SettingsValues::Value* value = values.Find(e.key)) values_.Set(e.key, *value);
  }
}

bool SqliteSettingsStore::Run(sqlite3_stmt* stmt, std::string_view what) {
  const int rc = sqlite3_step(stmt);
  const bool ok = rc == SQLITE_DONE;
  if (!ok) {
    Log::Error("settings: cannot " + std::string(what) + " in " + file_.string() + ": " +
               sqlite3_errmsg(db_));
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return ok;
}

void SqliteSettingsStore::LogReadOnly(std::string_view what) const {
  Log::Error("settings: cannot " + std::string(what) + " in " + file_.string() +
             ": it is read-only this run; the change lasts until the game quits");
}

bool SqliteSettingsStore::Write(std::string_view key, SettingsValues::Value value) {
  if (readOnly_) {
    LogReadOnly("store \"" + std::string(key) + "\"");
    values_.Set(key, std::move(value));
    return false;
  }
  if (db_) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
    if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int(upsert_, 3, *i);
    if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(upsert_, 3, *f);
    if (auto* s = std::get_if<std::string>(&value))
      sqlite3_bind_text(upsert_, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    if (!Run(upsert_, "store \"" + std::string(key) + "\"")) return false;
  }
  values_.Set(key, std::move(value));
  return true;
}

bool SqliteSettingsStore::SetInt(std::string_view key, int value) {
  return Write(key, value);
}

bool SqliteSettingsStore::SetFloat(std::string_view key, float value) {
  return Write(key, value);
}

bool SqliteSettingsStore::SetString(std::string_view key, std::string_view value) {
  return Write(key, std::string(value));
}

void SqliteSettingsStore::DeleteKey(std::string_view key) {
  if (readOnly_) LogReadOnly("delete \"" + std::string(key) + "\"");
  if (db_) {
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (!Run(delete_, "delete \"" + std::string(key) + "\"")) return;
  }
  values_.Erase(key);
}

void SqliteSettingsStore::DeleteAll() {
  if (readOnly_) LogReadOnly("delete every setting");
  if (db_ && !Run(deleteAll_, "delete every setting")) return;
  values_.Clear();
}

void SqliteSettingsStore::Flush() {
  if (!db_) return;
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) !=
      SQLITE_OK)
    Log::Warning("settings: cannot flush " + file_.string() + ": " + sqlite3_errmsg(db_));
}

std::unique_ptr<SettingsStore> OpenSettings(const stdfs::path& dataDir) {
  files::CreateDirectories(dataDir);
  return SqliteSettingsStore::Open(dataDir / "settings.sqlite3");
}

std::optional<std::vector<SettingsStore::Entry>> ReadSettingsFile(const stdfs::path& file,
                                                                  std::string& why) {
  const std::string name = file.string();
  std::error_code ec;
  const stdfs::file_status status = stdfs::status(file, ec);
  if (status.type() == stdfs::file_type::not_found) {
    why = name + " does not exist";
    return std::nullopt;
  }
  if (ec) {
    why = "cannot look at " + name + ": " + ec.message();
    return std::nullopt;
  }
  if (!stdfs::is_regular_file(status)) {
    why = name + " is not a file";
    return std::nullopt;
  }
  SettingsValues values;
  std::string readWhy;
  switch (LookAt(file, values, readWhy)) {
    case Verdict::Sound:
      return values.All();
    case Verdict::Busy:
      why = name + " is in use by another program (" + readWhy + ")";
      return std::nullopt;
    case Verdict::Damaged:
    case Verdict::Unreadable:
      break;
  }
  why = "cannot read " + name + " as settings: " + readWhy;
  return std::nullopt;
}

}  // namespace engine
