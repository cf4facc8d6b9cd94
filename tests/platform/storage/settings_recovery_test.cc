// A damaged, foreign or unreadable settings file: set aside, its readable rows kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "tests/platform/storage/settings_fixture.h"

namespace engine {
namespace {

using namespace settings_test;

// The name also becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores. The maker gets a path in an empty folder and puts the damage there.
struct Damage {
  const char* name;
  std::function<void(const stdfs::path& file)> make;
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the case's name instead
// of the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

class SettingsRecovery : public SettingsTest, public ::testing::WithParamInterface<Damage> {};

// Runs once per Damage case. No case leaves a setting that can be read, so the store must come up
// empty, while the old content survives unchanged in exactly one copy.
TEST_P(SettingsRecovery, MovesTheFileAsideAndStartsOnDefaults) {
  GetParam().make(file_);
  const bool isDir = stdfs::is_directory(file_);
  // Read before the open, which moves the file away. A folder has no bytes to compare, so the file
  // inside it is checked instead.
  const std::string original = isDir ? "" : ReadBytes(file_);

  LogCapture log;
  auto store = SqliteSettingsStore::Open(file_);
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_TRUE(store->All().empty());
  EXPECT_EQ(store->GetInt("a", 5), 5);

  auto copies = CorruptCopies(dir_);
  ASSERT_EQ(copies.size(), 1u);
  if (isDir) {
    EXPECT_TRUE(stdfs::exists(copies[0] / "inside.txt"));
  } else {
    EXPECT_EQ(ReadBytes(copies[0]), original);
  }
  // One warning has to name both the old place and the copy, so that a user can find the data
  // again.
  ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(file_.string(), LogLevel::Warning));
  EXPECT_TRUE(log.Contains(copies[0].string(), LogLevel::Warning));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  // The fresh file works and persists.
  ASSERT_TRUE(store->SetInt("a", 1));
  store.reset();
  EXPECT_EQ(SqliteSettingsStore::Open(file_)->GetInt("a"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsRecovery,
    ::testing::Values(
        Damage{"GarbageBytes",
               [](const stdfs::path& f) { WriteBytes(f, std::string(3000, '\x5a') + "junk"); }},
        Damage{"WrongSchema",
               [](const stdfs::path& f) { Sql(f, "CREATE TABLE settings (name, data)"); }},
        Damage{"OtherTablesOnly", [](const stdfs::path& f) { Sql(f, "CREATE TABLE scores (n)"); }},
        Damage{"DamagedPage",
               [](const stdfs::path& f) {
                 // The page size only takes hold before the first table is written, and the byte
                 // offsets below depend on it. The 500 rows make the file grow past three pages.
                 Sql(f,
                     "PRAGMA page_size=4096; CREATE TABLE settings (key TEXT PRIMARY KEY NOT "
                     "NULL, type INTEGER NOT NULL, value);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     "500) INSERT INTO settings SELECT 'k' || i, 0, i FROM n;");
                 auto bytes = ReadBytes(f);
                 ASSERT_GT(bytes.size(), 3 * 4096u);
                 // Bytes 4096 to 12287 are pages 2 and 3, the roots of the table and of its key
                 // index. Page 1, with the header and the schema, stays whole, so the file still
                 // looks like a settings database until its rows are read.
                 std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\xff');
                 WriteBytes(f, bytes);
               }},
        Damage{"DirectoryInItsPlace",
               [](const stdfs::path& f) {
                 stdfs::create_directory(f);
                 WriteBytes(f / "inside.txt", "keep");
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, StaleSideFilesMoveWithTheDatabase) {
  WriteBytes(file_, "not a database, not at all; long enough to be read as a header....");
  WriteBytes(stdfs::path(file_.string() + "-wal"), "stale wal");
  LogCapture log;
  auto store = SqliteSettingsStore::Open(file_);
  auto copies = CorruptCopies(dir_);
  ASSERT_EQ(copies.size(), 1u);
  // The log follows the copy under the copy's own name. Left behind, it would lie beside the fresh
  // database under the very name SQLite looks for. CorruptCopies does not match the "-wal" ending,
  // hence the single copy above.
  EXPECT_EQ(ReadBytes(copies[0].string() + "-wal"), "stale wal");
  EXPECT_TRUE(store->IsPersistent());
}

TEST_F(SettingsTest, RepeatedRecoveryNeverOverwritesAnEarlierCopy) {
  LogCapture log;
  WriteBytes(file_, std::string(200, '1'));
  SqliteSettingsStore::Open(file_).reset();
  // Both recoveries can fall in the same second and so get the same time stamp. The copies then
  // need a number at the end, which CorruptCopies allows for.
  WriteBytes(file_, std::string(200, '2'));
  SqliteSettingsStore::Open(file_).reset();

  auto copies = CorruptCopies(dir_);
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::string> contents{ReadBytes(copies[0]), ReadBytes(copies[1])};
  // Sorted by content, so the check does not rest on how the two copies are named.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[0], std::string(200, '1'));
  EXPECT_EQ(contents[1], std::string(200, '2'));
}

// Opens FILE in a child process, so that an open that never returns fails the test instead of
// hanging it; answers whether it came back within ten seconds with a persistent store.
bool OpensInTime(const stdfs::path& file) {
  const pid_t child = fork();
  if (child == 0) {
    LogCapture log;
    // _exit ends the child without returning into the test, whose TearDown would delete the folder
    // the parent still uses. The store's destructor does not run either, so the parent later opens
    // what an abrupt end leaves behind.
    _exit(SqliteSettingsStore::Open(file)->IsPersistent() ? 0 : 1);
  }
  int status = 0;
  // A thousand polls 10 ms apart make the ten seconds. With WNOHANG waitpid answers 0 while the
  // child still runs.
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

// Opening a named pipe can block until another process opens its other end, so the first open of
// each case runs in a child with a time limit. It does the recovery; a second open in this process
// then has to find a plain file and nothing to report.
TEST_F(SettingsTest, ANamedPipeInPlaceOfTheFileOrASideFileIsSetAsideAtOnce) {
  struct Case {
    const char* name;
    std::function<void(const stdfs::path& file)> make;
    int kept;  // the stored "a" read back, or 0
  };
  const std::vector<Case> cases = {
      {"the file", [](const stdfs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, 0},
      {"a link to a pipe",
       [](const stdfs::path& f) {
         ASSERT_EQ(mkfifo((f.string() + ".pipe").c_str(), 0600), 0);
         stdfs::create_symlink(f.string() + ".pipe", f);
       },
       0},
      {"its write-ahead log",
       [](const stdfs::path& f) {
         // The store is a temporary and closes at the end of this statement. The mkfifo that
         // follows fails if a file of that name is still there.
         SqliteSettingsStore::Open(f)->SetInt("a", 4);
         ASSERT_EQ(mkfifo((f.string() + "-wal").c_str(), 0600), 0);
       },
       4},
      {"its rollback journal",
       [](const stdfs::path& f) {
         SqliteSettingsStore::Open(f)->SetInt("a", 5);
         ASSERT_EQ(mkfifo((f.string() + "-journal").c_str(), 0600), 0);
       },
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
    {
      LogCapture quiet;
      c.make(file_);
    }
    ASSERT_TRUE(OpensInTime(file_));
    EXPECT_TRUE(stdfs::is_regular_file(file_));
    const auto copies = CorruptCopies(dir_);
    // CorruptCopies matches the database's own name only, so a pipe in place of a side file sends
    // the database aside too. The 4 or 5 read below was therefore carried over into the fresh
    // file.
    ASSERT_EQ(copies.size(), 1u);
    LogCapture log;
    auto store = SqliteSettingsStore::Open(file_);
    EXPECT_EQ(store->GetInt("a"), c.kept);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
  }
  // The message says what was found.
  stdfs::remove_all(dir_);
  stdfs::create_directories(dir_);
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  LogCapture log;
  // The log is captured in the child's memory, so the child does the check and hands over the
  // result as its exit code. The wait has no time limit, as the first case above has already shown
  // that this open returns.
  const pid_t child = fork();
  if (child == 0) {
    LogCapture inner;
    SqliteSettingsStore::Open(file_);
    _exit(inner.Contains("is a named pipe, not a regular file", LogLevel::Warning) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// ---- Salvage: a damaged file gives up every row that can still be read

// The page numbers of an index or table, from SQLite's own page map when it has one, else its
// root page (all there is of a small b-tree).
std::vector<int> PagesOf(const stdfs::path& file, const std::string& name) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  std::vector<int> pages;
  for (const std::string sql : {"SELECT pageno FROM dbstat WHERE name = ?1",
                                "SELECT rootpage FROM sqlite_master WHERE name = ?1"}) {
    sqlite3_stmt* stmt = nullptr;
    // Where SQLite was built without dbstat, preparing the first query fails. The statement is
    // then null, so there is nothing to finalize before the next query.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) pages.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    // Without this stop the second query would add the root page again.
    if (!pages.empty()) break;
  }
  sqlite3_close(db);
  return pages;
}

// Pages count from 1, so page 3 of 4096 bytes covers bytes 8192 to 12287. The fixed seed gives the
// same noise in every run. The top byte of the state is used because the low bits of such a
// generator repeat after a short cycle. The file is written only at the end, so a page beyond its
// end leaves it unchanged.
void OverwritePages(const stdfs::path& file, const std::vector<int>& pages, int pageSize) {
  std::string bytes = ReadBytes(file);
  uint32_t state = 12345;
  for (int page : pages) {
    ASSERT_LE(static_cast<size_t>(page) * pageSize, bytes.size());
    for (size_t i = static_cast<size_t>(page - 1) * pageSize;
         i < static_cast<size_t>(page) * pageSize; ++i) {
      state = state * 1103515245u + 12345u;
      bytes[i] = static_cast<char>(state >> 24);
    }
  }
  WriteBytes(file, bytes);
}

// 300 whole numbers (type 0), a string (type 2) and a float (type 1) make 302 rows. The columns
// are named, so the same insert also fits a table with a further column.
constexpr const char* kRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
    "INSERT INTO settings (key, type, value) SELECT 'Stage' || i, 0, i FROM n;"
    "INSERT INTO settings (key, type, value) VALUES ('Name', 2, 'Ann'), ('Volume', 1, 0.5);";

TEST_F(SettingsTest, ADamagedFileIsSetAsideWithEveryRowThatCanStillBeRead) {
  struct Case {
    const char* name;
    std::function<void(const stdfs::path& file)> make;
    size_t kept;
  };
  const std::vector<Case> cases = {
      {"random bytes over the key index",
       [](const stdfs::path& f) {
         Sql(f,
             std::string("PRAGMA page_size=4096; CREATE TABLE settings (key TEXT PRIMARY KEY NOT "
                         "NULL, type INTEGER NOT NULL, value);") +
                 kRows);
         // SQLite gives this name to the index behind the text primary key. The rows themselves
         // lie in the table's own pages, so all 302 can still be read without it.
         const auto pages = PagesOf(f, "sqlite_autoindex_settings_1");
         ASSERT_FALSE(pages.empty());
         // Page 1 holds the file header and the schema; noise there would destroy more than the
         // index.
         ASSERT_TRUE(std::find(pages.begin(), pages.end(), 1) == pages.end());
         OverwritePages(f, pages, 4096);
       },
       302},
      {"a settings table with one extra column",
       [](const stdfs::path& f) {
         Sql(f,
             std::string("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
                         "NULL, value, note);") +
                 kRows);
       },
       302},
      {"a settings table without its primary key, a key twice",
       [](const stdfs::path& f) {
         // Without a primary key the table accepts a second 'Name'. Of its 304 rows the two names
         // count as one, and 'Bad' is dropped because its text does not fit type 0, which leaves
         // 302.
         Sql(f, std::string("CREATE TABLE settings (key, type, value);") + kRows +
                    "INSERT INTO settings VALUES ('Name', 2, 'Bea');"
                    "INSERT INTO settings VALUES ('Bad', 0, 'not a number');");
       },
       302},
      {"garbage", [](const stdfs::path& f) { WriteBytes(f, std::string(5000, '\x5a')); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
    c.make(file_);
    const std::string original = ReadBytes(file_);
    LogCapture log;
    auto store = SqliteSettingsStore::Open(file_);
    ASSERT_TRUE(store->IsPersistent());
    const auto copies = CorruptCopies(dir_);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), original);
    EXPECT_EQ(store->All().size(), c.kept);
    const std::string count = c.kept == 0 ? "no stored setting could be read"
                                          : std::to_string(c.kept) + " stored settings";
    EXPECT_TRUE(log.Contains(count, LogLevel::Warning)) << count;
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    if (c.kept == 0) continue;
    EXPECT_EQ(store->GetInt("Stage1"), 1);
    EXPECT_EQ(store->GetInt("Stage300"), 300);
    // 0.5 is exact in binary, so plain equality holds.
    EXPECT_EQ(store->GetFloat("Volume"), 0.5f);
    // Of a key written twice, the later row.
    EXPECT_EQ(store->GetString("Name"),
              std::string(c.name).find("twice") != std::string::npos ? "Bea" : "Ann");
    // Kept in the fresh file, which replaces rather than adds rows.
    ASSERT_TRUE(store->SetString("Name", "Cy"));
    store.reset();
    EXPECT_EQ(SqliteSettingsStore::Open(file_)->GetInt("Stage300"), 300);
    // Read on a separate connection: one row means that keys are unique in the fresh table, even
    // where the damaged one allowed duplicates.
    EXPECT_EQ(SqlText(file_, "SELECT count(*) FROM settings WHERE key = 'Name'"), "1");
    EXPECT_EQ(SqlText(file_, "SELECT value FROM settings WHERE key = 'Name'"), "Cy");
  }
}

// A missing database alone is a new player's and passes silently; leftover side files make the
// difference and call for one warning that names both.
TEST_F(SettingsTest, SideFilesWithoutTheirDatabaseAreMovedAsideWithAWarning) {
  const stdfs::path wal = file_.string() + "-wal", shm = file_.string() + "-shm";
  WriteBytes(wal, "stale wal");
  WriteBytes(shm, "stale shm");
  LogCapture log;
  auto store = SqliteSettingsStore::Open(file_);
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_TRUE(store->All().empty());

  std::vector<stdfs::path> moved =
      EntriesNamed(dir_, R"(settings\.sqlite3\.corrupt-[0-9]{8}T[0-9]{6}Z-(wal|shm))");
  ASSERT_EQ(moved.size(), 2u) << Names(Listing(dir_));
  // EntriesNamed sorts by path, and under a shared time stamp "-shm" comes before "-wal".
  EXPECT_EQ(ReadBytes(moved[0]), "stale shm");
  EXPECT_EQ(ReadBytes(moved[1]), "stale wal");
  ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(wal.string(), LogLevel::Warning));
  EXPECT_TRUE(log.Contains(shm.string(), LogLevel::Warning));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_TRUE(store->SetInt("a", 1));
}

}  // namespace
}  // namespace engine
