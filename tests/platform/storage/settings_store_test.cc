/*
 * Exercises the settings stores through real files in a per-test folder, dir_, where most tests
 * open file_. The first suite runs the same checks against the in-memory and the SQLite store, so
 * both must behave alike. The rest covers SQLite: what survives a reopen, what happens when the
 * file is corrupt, locked, mistyped or unwritable, and how ReadSettingsFile looks at a file
 * without altering it. Many tests close one store before opening the next, because only a fresh
 * open proves that a value came from disk. A LogCapture has to exist before the call whose
 * messages it checks.
 */
#include "platform/storage/settings_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <regex.h>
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
#include <iterator>
#include <map>
#include <sstream>

#include "platform/core/log.h"
#include "tests/platform/storage/settings_fixture.h"

namespace engine {
namespace {

using namespace settings_test;
// ---- Behaviour every store shares

using StoreFactory = std::function<std::unique_ptr<SettingsStore>(const stdfs::path& dir)>;

// The parameter is a factory, so each TEST_P body runs once for every store kind. The bodies hold
// only a SettingsStore and must not rely on anything that one kind alone offers.
class SettingsContract : public SettingsTest, public ::testing::WithParamInterface<StoreFactory> {
 protected:
  void SetUp() override {
    // The base set-up runs first because the factory is handed dir_.
    SettingsTest::SetUp();
    store_ = GetParam()(dir_);
  }
  void TearDown() override {
    // The store goes first, so that a SQLite store has closed its files before the base class ends
    // the test.
    store_.reset();
    SettingsTest::TearDown();
  }
  std::unique_ptr<SettingsStore> store_;
};

TEST_P(SettingsContract, ReadsAnswerTheDefaultForAbsentKeysAndOtherTypes) {
  SettingsStore& s = *store_;
  EXPECT_EQ(s.GetInt("missing", 7), 7);
  EXPECT_EQ(s.GetFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(s.GetString("missing", "def"), "def");

  // The defaults below differ from the stored 1, so an answer of 2 or "x" can only be the default:
  // an int is not converted to a float or to text.
  ASSERT_TRUE(s.SetInt("a", 1));
  EXPECT_EQ(s.GetInt("a", 9), 1);
  EXPECT_EQ(s.GetFloat("a", 2), 2);
  EXPECT_EQ(s.GetString("a", "x"), "x");

  // A set with another type replaces the type.
  ASSERT_TRUE(s.SetFloat("a", 0.5f));
  EXPECT_EQ(s.GetInt("a", 9), 9);
  EXPECT_EQ(s.GetFloat("a", 2), 0.5f);

  // An empty string is a stored value, not an absent one.
  ASSERT_TRUE(s.SetString("s", ""));
  EXPECT_TRUE(s.HasKey("s"));
  EXPECT_EQ(s.GetString("s", "def"), "");
}

TEST_P(SettingsContract, DeleteKeyAndDeleteAll) {
  SettingsStore& s = *store_;
  s.SetInt("a", 1);
  s.SetFloat("b", 2);
  s.SetString("c", "3");
  s.DeleteKey("b");
  // Deleting a key that was never stored must do no harm to the other entries.
  s.DeleteKey("never-set");
  EXPECT_TRUE(s.HasKey("a"));
  EXPECT_FALSE(s.HasKey("b"));
  EXPECT_EQ(s.GetFloat("b", -1), -1);
  EXPECT_TRUE(s.HasKey("c"));

  s.DeleteAll();
  EXPECT_FALSE(s.HasKey("a"));
  EXPECT_FALSE(s.HasKey("c"));
  EXPECT_TRUE(s.All().empty());
  // DeleteAll empties the store but leaves it usable, so a set afterwards works as on a new one.
  EXPECT_TRUE(s.SetInt("a", 4));
  EXPECT_EQ(s.GetInt("a"), 4);
}

TEST_P(SettingsContract, AllListsEntriesSortedByKeyWithTextValues) {
  SettingsStore& s = *store_;
  // The keys are set out of order on purpose: b, a, c, ab must come back as a, ab, b, c.
  s.SetInt("b", -3);
  s.SetFloat("a", 0.5f);
  s.SetString("c", "x,y");
  s.SetFloat("ab", 0.1f);
  auto all = s.All();
  ASSERT_EQ(all.size(), 4u);
  // Checks one entry by position. The size assertion above stops the test first if there are too
  // few entries to index.
  auto expect = [&](size_t i, const char* key, Type type, const char* text) {
    EXPECT_EQ(all[i].key, key);
    EXPECT_EQ(all[i].type, type) << key;
    EXPECT_EQ(all[i].text, text) << key;
  };
  expect(0, "a", Type::Float, "0.5");
  // 0.1f is not exactly a tenth, yet its text must be the short "0.1" and not a longer expansion
  // such as 0.100000001.
  expect(1, "ab", Type::Float, "0.1");
  expect(2, "b", Type::Int, "-3");
  expect(3, "c", Type::String, "x,y");
}

// The test name is picked by index, so the order of the factories matters: index 0 is labelled
// "Memory" and the other one "Sqlite".
INSTANTIATE_TEST_SUITE_P(Settings, SettingsContract,
                         ::testing::Values(StoreFactory([](const stdfs::path&) {
                                             return std::make_unique<MemorySettingsStore>();
                                           }),
                                           StoreFactory([](const stdfs::path& dir) {
                                             return OpenSettings(dir);
                                           })),
                         [](const auto& info) { return info.index == 0 ? "Memory" : "Sqlite"; });

// ---- SQLite persistence

TEST_F(SettingsTest, ValuesSurviveCloseAndReopen) {
  const std::string text = "정수가 아닙니다. : 2026-12-23,Korea, Republic of";
  // The length is given because a plain C string would end at the zero byte and leave just "a".
  // With 3 the text holds a, NUL, b.
  const std::string withNul("a\0b", 3);
  {
    auto store = SqliteSettingsStore::Open(file_);
    ASSERT_TRUE(store->IsPersistent());
    store->SetInt("min", INT_MIN);
    store->SetInt("max", INT_MAX);
    store->SetFloat("tenth", 0.1f);
    store->SetFloat("nan", std::nanf(""));
    store->SetString("text", text);
    store->SetString("nul", withNul);
    store->SetString("키", "value");
    // Setting the key again as text must replace the int row. After the reopen GetInt answers its
    // default, -1, and not the old 1.
    store->SetInt("retyped", 1);
    store->SetString("retyped", "now text");
    store->Flush();
  }
  auto store = SqliteSettingsStore::Open(file_);
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("min"), INT_MIN);
  EXPECT_EQ(store->GetInt("max"), INT_MAX);
  EXPECT_EQ(store->GetFloat("tenth"), 0.1f);
  // NaN never equals itself, so it is tested with isnan instead of a comparison.
  EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
  EXPECT_EQ(store->GetString("text"), text);
  EXPECT_EQ(store->GetString("nul"), withNul);
  EXPECT_EQ(store->GetString("키"), "value");
  EXPECT_EQ(store->GetInt("retyped", -1), -1);
  EXPECT_EQ(store->GetString("retyped"), "now text");
  // WAL mode is recorded in the database file itself, so it can be queried apart from the store
  // that chose it.
  EXPECT_EQ(SqlText(file_, "PRAGMA journal_mode"), "wal");
}

TEST_F(SettingsTest, DeletesSurviveReopen) {
  {
    auto store = SqliteSettingsStore::Open(file_);
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    // There is no Flush here: the delete has to reach the file by itself or through the close at
    // the end of the block.
    store->DeleteKey("a");
  }
  {
    auto store = SqliteSettingsStore::Open(file_);
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b"), 2);
    store->DeleteAll();
  }
  EXPECT_TRUE(SqliteSettingsStore::Open(file_)->All().empty());
}

TEST_F(SettingsTest, EachSetIsCommittedBeforeItReturns) {
  auto store = SqliteSettingsStore::Open(file_);
  store->SetInt("level", 12);
  // Another connection sees it while the store is still open and unflushed.
  EXPECT_EQ(SqlText(file_, "SELECT value FROM settings WHERE key = 'level'"), "12");
}

TEST_F(SettingsTest, OpenSettingsCreatesTheDataFolder) {
  // Two missing levels, so creating only the last folder would not be enough.
  auto dataDir = dir_ / "a" / "b";
  auto store = OpenSettings(dataDir);
  ASSERT_TRUE(store->SetInt("x", 1));
  store.reset();
  EXPECT_TRUE(stdfs::is_regular_file(dataDir / "settings.sqlite3"));
  EXPECT_EQ(OpenSettings(dataDir)->GetInt("x"), 1);
}

// ---- Recovery from unusable files

struct NoFile {
  const char* name;
  std::function<stdfs::path(const stdfs::path& dir)> make;  // answers the path to open
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the raw bytes of the struct.
void PrintTo(const NoFile& f, std::ostream* os) {
  *os << f.name;
}

class SettingsInMemory : public SettingsTest, public ::testing::WithParamInterface<NoFile> {};

TEST_P(SettingsInMemory, FallsBackToAUsableStoreThatSaysItWillNotPersist) {
  LogCapture log;
  const stdfs::path file = GetParam().make(dir_);
  // Stays empty when the path is not a regular file, which is so for the folder case; the byte
  // comparison further down is then skipped.
  const std::string before = stdfs::is_regular_file(file) ? ReadBytes(file) : "";

  auto store = SqliteSettingsStore::Open(file);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_TRUE(log.Contains("will not persist", LogLevel::Error));
  EXPECT_TRUE(log.Contains(file.string(), LogLevel::Error));
  // The fallback store accepts writes and reports success, although IsPersistent has already said
  // that they end with the run.
  EXPECT_TRUE(store->SetInt("a", 3));
  EXPECT_EQ(store->GetInt("a"), 3);
  store->DeleteKey("a");
  EXPECT_FALSE(store->HasKey("a"));
  // Nothing was touched on disk.
  if (!before.empty()) {
    EXPECT_EQ(ReadBytes(file), before);
  }
  for (auto& e : stdfs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsInMemory,
    ::testing::Values(
        // The ".corrupt-<time>" name would exceed the file-name limit, so the move fails.
        NoFile{"CorruptFileThatCannotBeMoved",
               [](const stdfs::path& dir) {
                 // 240 characters plus the 9 of ".corrupt-" make 249, which leaves 6 for the time
                 // under the usual limit of 255. The original name itself still fits, so the file
                 // can be created.
                 auto file = dir / std::string(240, 's');
                 WriteBytes(file, std::string(500, '\x01'));
                 return file;
               }},
        NoFile{"FolderIsAFile",
               [](const stdfs::path& dir) {
                 // A path below a regular file can be neither opened nor created, so even making
                 // the data folder fails.
                 WriteBytes(dir / "plain", "x");
                 return dir / "plain" / "settings.sqlite3";
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ADatabaseLockedByAnotherProgramIsLeftInPlace) {
  // The temporary store is destroyed at the end of this statement, so it holds no connection that
  // would get in the way of the exclusive lock.
  SqliteSettingsStore::Open(file_)->SetInt("a", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // Exclusive locking keeps every other connection out, readers included.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  {
    LogCapture log;
    auto store = SqliteSettingsStore::Open(file_);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(log.Contains("will not persist", LogLevel::Error));
    // A locked file must not be taken for a corrupt one: the fallback is reported as an error,
    // with no warning and no copy moved aside.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_TRUE(CorruptCopies(dir_).empty());
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // With the lock gone the value is still there, which shows that the failed open did not damage
  // or replace the database.
  EXPECT_EQ(SqliteSettingsStore::Open(file_)->GetInt("a"), 1);
}

TEST_F(SettingsTest, StoredValuesThatAreNotOfTheirTypeAreIgnoredWithAWarningEach) {
  // Opening the store creates the settings table, which the raw INSERT below needs.
  SqliteSettingsStore::Open(file_)->SetInt("plain", 1);
  // The second column is the type: 0 for int, 1 for float, 2 for string. 4294967301 is 2^32 + 5,
  // so a reader that cut it to 32 bits would wrongly answer 5. 3.0 is accepted as a whole number
  // while 2.5 is not, and the blob x'6869' is the bytes of "hi".
  Sql(file_,
      "INSERT INTO settings VALUES ('int as text', 0, '12'), ('int 12abc', 0, '12abc'),"
      "('int abc', 0, 'abc'), ('int too wide', 0, 4294967301), ('int half', 0, 2.5),"
      "('int whole real', 0, 3.0), ('int null', 0, NULL), ('float as text', 1, '0.25'),"
      "('float 1.5x', 1, '1.5x'), ('string blob', 2, x'6869'), ('string null', 2, NULL),"
      "('type x', 'x', 5)");
  LogCapture log;
  auto store = SqliteSettingsStore::Open(file_);
  EXPECT_EQ(store->GetInt("plain"), 1);
  EXPECT_EQ(store->GetInt("int as text"), 12);
  EXPECT_EQ(store->GetInt("int whole real"), 3);
  EXPECT_EQ(store->GetFloat("float as text"), 0.25f);
  EXPECT_EQ(store->GetString("string blob"), "hi");
  for (const char* key : {"int 12abc", "int abc", "int too wide", "int half", "int null",
                          "float 1.5x", "string null", "type x"}) {
    EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_TRUE(log.Contains("\"" + std::string(key) + "\"", LogLevel::Warning)) << key;
  }
  // Eight rejected keys and eight warnings in total mean one for each, and none for the rows that
  // were converted.
  EXPECT_EQ(log.Count(LogLevel::Warning), 8u);
  EXPECT_TRUE(log.Contains("\"12abc\"", LogLevel::Warning));
  // The rows stay in the file until the game stores those keys again.
  store.reset();
  // 12 inserted rows plus "plain" make 13, so the ignored ones were not deleted.
  EXPECT_EQ(SqlText(file_, "SELECT count(*) FROM settings"), "13");
}

// ---- Files that can be read but not written

// Drops root, whom permissions do not stop, for the rest of this (child) process.
bool BecomeUnprivileged() {
  if (geteuid() != 0) return true;
  const uid_t nobody = 65534;
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
}

// Whether an unprivileged user can read FILE at all (the temporary folder may be private).
bool CanReadUnprivileged(const stdfs::path& file) {
  const pid_t child = fork();
  // _exit ends the child without running the exit handlers or flushing the output buffers it
  // inherited from the test process.
  if (child == 0) _exit(BecomeUnprivileged() && access(file.c_str(), R_OK) == 0 ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// One way to make a good, closed settings file unwritable. The test picks the user to run as from
// unprivileged and the strictness of the folder check from folderUnchanged.
struct Unwritable {
  const char* name;
  std::function<void(const stdfs::path& dir, const stdfs::path& file)> make;
  bool unprivileged;     // needs a user that permissions apply to
  bool folderUnchanged;  // no side file may appear
};

void PrintTo(const Unwritable& u, std::ostream* os) {
  *os << u.name;
}

class SettingsReadOnly : public SettingsTest, public ::testing::WithParamInterface<Unwritable> {
 protected:
  void TearDown() override {
    // Gives write access back to the folder, without which the files in it could not be removed by
    // an ordinary user.
    stdfs::permissions(dir_, stdfs::perms::owner_all);
    SettingsTest::TearDown();
  }

  // What went wrong opening the unwritable file; empty when all is well.
  std::string Problems() {
    const auto before = Listing(dir_);
    std::ostringstream problems;
    LogCapture log;
    auto store = SqliteSettingsStore::Open(file_);
    auto errors = [&] {
      std::string out;
      for (auto& text : log.Texts(LogLevel::Warning)) out += "\n  " + text;
      return out;
    };
    if (!store->IsReadOnly() || store->IsPersistent()) problems << "not a read-only store; ";
    if (store->GetInt("StageIndex") != 7 || store->GetString("Name") != "kept")
      problems << "the stored values were not read; ";
    if (log.Count(LogLevel::Error) != 1 || log.Count(LogLevel::Warning) != 0 ||
        !log.Contains(file_.string(), LogLevel::Error) ||
        !log.Contains("read-only", LogLevel::Error))
      problems << "not one error naming the file at open:" << errors() << "\n";
    // Counting starts afresh here: the failed write brings the error count to 1 and the delete
    // below brings it to 2.
    log.Clear();
    if (store->SetInt("StageIndex", 8)) problems << "a write reported success; ";
    if (log.Count(LogLevel::Error) != 1) problems << "a write was not logged once; ";
    // The write answered false because it did not reach the file, yet the new value must be used
    // until the store is closed.
    if (store->GetInt("StageIndex") != 8) problems << "a write did not last for the run; ";
    store->DeleteKey("Name");
    if (store->HasKey("Name") || log.Count(LogLevel::Error) != 2)
      problems << "a delete did not last or was not logged; ";
    // Closing comes before the second listing, so that whatever the close does to the folder is
    // compared too.
    store.reset();
    const auto after = Listing(dir_);
    if (!CorruptCopies(dir_).empty()) problems << "the file was moved aside; ";
    if (after.at("settings.sqlite3") != before.at("settings.sqlite3"))
      problems << "the file changed; ";
    // Checked only where no new file may appear. In the read-only file case the folder stays
    // writable, so side files are tolerated there.
    if (GetParam().folderUnchanged && after != before)
      problems << "the folder changed: " << Names(before) << "-> " << Names(after);
    return problems.str();
  }
};

TEST_P(SettingsReadOnly, TheStoredValuesAreReadAndNothingIsMovedAside) {
  {
    // The values must be written, and the store closed again, before make takes write access away.
    auto store = SqliteSettingsStore::Open(file_);
    ASSERT_TRUE(store->SetInt("StageIndex", 7));
    ASSERT_TRUE(store->SetString("Name", "kept"));
  }
  // Permissions do not stop root, so only root needs the child process; an ordinary user can run
  // the checks directly.
  const bool asChild = GetParam().unprivileged && geteuid() == 0;
  if (asChild && !CanReadUnprivileged(file_))
    GTEST_SKIP() << "an unprivileged user cannot be switched to or cannot read " << file_;
  GetParam().make(dir_, file_);
  if (asChild) {
    // The statement runs in a child process, so dropping root there does not affect later tests.
    // The exit code carries the verdict and stderr the text, which GoogleTest shows if the code is
    // not 0.
    EXPECT_EXIT(
        {
          const std::string problems = BecomeUnprivileged() ? Problems() : "cannot drop root";
          std::fprintf(stderr, "%s", problems.c_str());
          _exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  } else {
    EXPECT_EQ(Problems(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsReadOnly,
    ::testing::Values(Unwritable{"ReadOnlyFolder",
                                 [](const stdfs::path& dir, const stdfs::path&) {
                                   // Nobody gets write permission, so no side file can be created.
                                   // The bits for others matter because the child no longer runs
                                   // as the owner.
                                   stdfs::permissions(dir, stdfs::perms::owner_read |
                                                               stdfs::perms::owner_exec |
                                                               stdfs::perms::others_read |
                                                               stdfs::perms::others_exec);
                                 },
                                 true, true},
                      Unwritable{"ReadOnlyFile",
                                 [](const stdfs::path& dir, const stdfs::path& file) {
                                   // The folder is opened to everyone, so that the file's own
                                   // permissions are the only obstacle.
                                   stdfs::permissions(dir, stdfs::perms::all);
                                   stdfs::permissions(
                                       file, stdfs::perms::owner_read | stdfs::perms::others_read);
                                 },
                                 true, false},
                      Unwritable{"WalPathTakenByAFolder",
                                 [](const stdfs::path&, const stdfs::path& file) {
                                   // SQLite cannot open its write-ahead log where a folder stands.
                                   // This stops root as well, so the case needs no change of user.
                                   stdfs::create_directory(file.string() + "-wal");
                                   WriteBytes(stdfs::path(file.string() + "-wal") / "inside.txt",
                                              "keep");
                                 },
                                 false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A look that changes nothing

TEST_F(SettingsTest, ReadSettingsFileReadsWithoutChangingTheFolder) {
  {
    auto store = SqliteSettingsStore::Open(file_);
    store->SetInt("b", 2);
    store->SetString("a", "x");
  }
  // Taken after the store has closed, so later differences can only come from ReadSettingsFile.
  const auto closed = Listing(dir_);
  std::string why;
  auto entries = ReadSettingsFile(file_, why);
  ASSERT_TRUE(entries) << why;
  ASSERT_EQ(entries->size(), 2u);
  // Entries come back sorted by key: "a" is first although it was stored second, which puts "b" at
  // index 1.
  EXPECT_EQ((*entries)[0].key, "a");
  EXPECT_EQ((*entries)[1].text, "2");
  EXPECT_EQ(Listing(dir_), closed);

  // While the game runs, its latest changes are in the write-ahead log.
  auto store = SqliteSettingsStore::Open(file_);
  store->SetInt("b", 3);
  // Taken after the write, so it already includes the log with the new value.
  const auto open = Listing(dir_);
  entries = ReadSettingsFile(file_, why);
  ASSERT_TRUE(entries) << why;
  EXPECT_EQ((*entries)[1].text, "3");
  const auto after = Listing(dir_);
  // Contents are compared just for the database and its log. A WAL reader may write to the
  // shared-memory file, so for that one the name has to be enough.
  EXPECT_EQ(Names(after), Names(open));
  EXPECT_EQ(after.at("settings.sqlite3"), open.at("settings.sqlite3"));
  EXPECT_EQ(after.at("settings.sqlite3-wal"), open.at("settings.sqlite3-wal"));
}

TEST_F(SettingsTest, ReadSettingsFileWarnsOfUnreadChangesOnlyWhenTheLogHoldsAny) {
  // A game that is still running: its last change is in the write-ahead log only.
  Sql(file_,
      "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
      "INSERT INTO settings VALUES ('a', 0, 1);");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "INSERT OR REPLACE INTO settings VALUES ('a', 0, 2);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Both files are read while db is still open: closing the last connection would copy the log
  // into the database and delete it. As it stands, the database holds 1 and only the log holds 2.
  const std::string database = ReadBytes(file_), wal = ReadBytes(file_.string() + "-wal");
  sqlite3_close(db);
  // The log header takes 32 bytes and a frame 24 plus one 4096-byte page, so the log must hold
  // more than one whole frame for the cases below to mean anything.
  ASSERT_GT(wal.size(), 32u + 24 + 4096);

  struct Case {
    const char* name;
    std::string wal;
    bool warns;
  };
  std::string stale = wal;
  // Byte 40 is past the 32-byte log header and the first 8 bytes of the frame header, which is
  // where the salt begins. Flipping one bit is enough to make the frame stale.
  stale[32 + 8] ^= 1;  // the first frame's salt no longer matches: a frame of an earlier round
  const std::vector<Case> cases = {{"only its header", wal.substr(0, 32), false},
                                   {"a frame of an earlier round", stale, false},
                                   {"a change", wal, true},
                                   {"empty", "", false}};
  // The copies live in their own folder, with no open connection and no shared-memory file beside
  // them.
  const stdfs::path copy = dir_ / "copy" / "settings.sqlite3";
  stdfs::create_directories(copy.parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(copy, database);
    WriteBytes(copy.string() + "-wal", c.wal);
    LogCapture log;
    std::string why;
    auto entries = ReadSettingsFile(copy, why);
    ASSERT_TRUE(entries) << why;
    // The value is 1 in all four cases, even where the log holds the 2. What differs is the
    // warning, which is due only when a valid frame was left unread.
    EXPECT_EQ(entries->at(0).text, "1");
    EXPECT_EQ(log.Contains("without the latest changes", LogLevel::Warning), c.warns);
  }
}

TEST_F(SettingsTest, ReadSettingsFileAnswersNothingWhenThereIsNothingToRead) {
  struct Case {
    const char* name;
    std::function<void(const stdfs::path& file)> make;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"missing", [](const stdfs::path&) {}, "does not exist"},
      {"garbage", [](const stdfs::path& f) { WriteBytes(f, std::string(3000, '\x5a')); }, ""},
      {"a folder", [](const stdfs::path& f) { stdfs::create_directory(f); }, "not a file"},
      {"other tables", [](const stdfs::path& f) { Sql(f, "CREATE TABLE scores (n)"); },
       "not a settings database"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty folder, so the files of the one before cannot affect its
    // listing.
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
    c.make(file_);
    const auto before = Listing(dir_);
    LogCapture log;
    std::string why;
    EXPECT_FALSE(ReadSettingsFile(file_, why)) << c.name;
    EXPECT_NE(why.find(file_.string()), std::string::npos) << c.name << ": " << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    EXPECT_EQ(Listing(dir_), before) << c.name;
  }
  std::string why;
  EXPECT_FALSE(ReadSettingsFile(dir_ / "no-folder" / "settings.sqlite3", why));
  // Unlike OpenSettings, a look at a missing folder must not create it.
  EXPECT_FALSE(stdfs::exists(dir_ / "no-folder"));
}

// ---- Failed writes

TEST_F(SettingsTest, FailedWritesAnswerFalseLogAndKeepTheOldValue) {
  auto store = SqliteSettingsStore::Open(file_);
  ASSERT_TRUE(store->SetInt("a", 1));
  // The triggers are added from outside while the store is open. RAISE(ABORT) makes SQLite refuse
  // the statement, which gives a real write error without touching file permissions.
  Sql(file_,
      "CREATE TRIGGER no_insert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'writes "
      "blocked'); END;"
      "CREATE TRIGGER no_delete BEFORE DELETE ON settings BEGIN SELECT RAISE(ABORT, 'deletes "
      "blocked'); END;");
  {
    LogCapture log;
    EXPECT_FALSE(store->SetInt("a", 2));
    EXPECT_FALSE(store->SetFloat("f", 1));
    EXPECT_FALSE(store->SetString("s", "x"));
    // One error for each of the three failed sets, counted before the deletes add their own.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.Contains("\"a\"", LogLevel::Error));
    EXPECT_TRUE(log.Contains("writes blocked", LogLevel::Error));
    // Here a failed write leaves the old value in force, whereas a read-only store keeps the new
    // one for the run.
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_FALSE(store->HasKey("f"));

    store->DeleteKey("a");
    store->DeleteAll();
    EXPECT_TRUE(log.Contains("deletes blocked", LogLevel::Error));
    // Neither the single delete nor DeleteAll may drop the value from what the store answers while
    // its row is still in the file.
    EXPECT_EQ(store->GetInt("a"), 1);
  }
  // Once the cause is gone, writes go through again: no transaction was left hanging.
  Sql(file_, "DROP TRIGGER no_insert; DROP TRIGGER no_delete;");
  EXPECT_TRUE(store->SetInt("a", 3));
  // Closing and opening again shows that the 3 reached the file and not only the open store.
  store.reset();
  EXPECT_EQ(SqliteSettingsStore::Open(file_)->GetInt("a"), 3);
}

}  // namespace
}  // namespace engine
