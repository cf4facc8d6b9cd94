/*
 * Checks the data and cache folders and the file helpers against the real file system. Each test
 * works in its own temporary folder, and the fixture puts back the data folder setting that
 * outlives a test. Most tests write through the helpers, then look at the contents, the folder's
 * entries and the captured error lines. Together they hold writes to one rule: a file is either
 * replaced completely or left as it was, with nothing extra beside it.
 */
#include "platform/core/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/core/log.h"
#include "support/file_size_limit.h"

namespace engine {
namespace {

namespace stdfs = std::filesystem;

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("longshot-") + test->test_suite_name() + "-" + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = stdfs::temp_directory_path() / name;
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
    // The data folder is reached through static calls, so a change made by one test would carry
    // over to the next unless it is saved here and restored in TearDown.
    savedDataDir_ = Folders::DataDir();
  }
  void TearDown() override {
    Folders::SetDataDir(savedDataDir_);
    stdfs::remove_all(dir_);
  }

  // The names in the test folder, sorted: shows what a write left behind.
  std::vector<std::string> Entries(const stdfs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so sorting is what makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Entries() const { return Entries(dir_); }

  stdfs::path dir_;
  stdfs::path savedDataDir_;
};

// Follows symbolic links, so a link reports the permissions of its target.
stdfs::perms Mode(const stdfs::path& path) {
  return stdfs::status(path).permissions();
}

// Sets an environment variable for one scope, or unsets it when the value is null, and afterwards
// restores the earlier state, including that it was not set at all. The name is kept as a pointer
// and must outlive the object, as a literal does.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string before the change, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(FoldersTest, DataAndCachePathsAreCreatedAndJoinWithSlash) {
  // The trailing slash must not survive, or joining the cache folder would give a double one.
  Folders::SetDataDir(dir_ / "data/");
  const std::string data = Folders::DataPath();
  EXPECT_EQ(data, (dir_ / "data").generic_string());
  EXPECT_TRUE(files::DirectoryExists(data));
  const std::string cache = Folders::TemporaryCachePath();
  EXPECT_EQ(cache, data + "/cache");
  EXPECT_TRUE(files::DirectoryExists(cache));
}

TEST_F(FoldersTest, DefaultDataDirFollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // A relative XDG path counts as unset, so the second and third cases both fall back to the home
  // folder.
  for (Case c : {Case{"/x/data", "/h", "/x/data/longshot"},
                 Case{"relative/ignored", "/h", "/h/.local/share/longshot"},
                 Case{nullptr, "/h", "/h/.local/share/longshot"}}) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(Folders::DefaultDataDir().generic_string(), c.expected)
        << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST_F(FoldersTest, WritesReadBackAndReplaceEarlierContents) {
  const auto text = dir_ / "note.txt";
  ASSERT_TRUE(files::WriteAllText(text, "a longer first text, 파일"));
  // Shorter than the first text, so overwriting without cutting the file would leave the old tail
  // behind.
  ASSERT_TRUE(files::WriteAllText(text, "short"));
  EXPECT_EQ(files::ReadAllText(text), "short");

  const auto bin = dir_ / "data.bin";
  // Zeros, 255 and line-break bytes come back changed or cut off if the data is handled as text.
  const std::vector<std::uint8_t> bytes{0, 255, 10, 13, 0, 1};
  ASSERT_TRUE(files::WriteAllBytes(bin, bytes));
  EXPECT_EQ(files::ReadAllBytes(bin), bytes);

  LogCapture log;
  ASSERT_TRUE(files::WriteAllText(dir_ / "empty", ""));
  EXPECT_EQ(files::ReadAllText(dir_ / "empty"), "");
  // An empty result is also what a failed read answers; only the missing error line tells the two
  // apart.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(FoldersTest, ExistenceTellsFilesFromFolders) {
  ASSERT_TRUE(files::WriteAllText(dir_ / "f", "x"));
  EXPECT_TRUE(files::FileExists(dir_ / "f"));
  EXPECT_FALSE(files::DirectoryExists(dir_ / "f"));
  EXPECT_TRUE(files::DirectoryExists(dir_));
  EXPECT_FALSE(files::FileExists(dir_));
  EXPECT_FALSE(files::FileExists(dir_ / "missing"));

  EXPECT_TRUE(files::CreateDirectories(dir_ / "a" / "b"));
  EXPECT_TRUE(files::CreateDirectories(dir_ / "a" / "b"));  // already there
  EXPECT_TRUE(files::DirectoryExists((dir_ / "a" / "b").string()));
}

TEST_F(FoldersTest, FailuresAnswerFalseOrEmptyWithOneLogLine) {
  LogCapture log;
  const auto missing = dir_ / "missing";
  const auto file = dir_ / "f";
  ASSERT_TRUE(files::WriteAllText(file, "x"));

  struct Case {
    const char* name;
    std::function<bool()> fails;  // true when the call answered false/empty
  };
  const Case cases[] = {
      {"write into a missing folder", [&] { return !files::WriteAllText(missing / "x.txt", "x"); }},
      {"write bytes into a missing folder",
       [&] { return !files::WriteAllBytes(missing / "x.bin", std::vector<std::uint8_t>{1}); }},
      {"write onto a folder", [&] { return !files::WriteAllText(dir_, "x"); }},
      {"read a missing file", [&] { return files::ReadAllText(missing).empty(); }},
      {"read a folder", [&] { return files::ReadAllBytes(dir_).empty(); }},
      {"create a folder where a file is", [&] { return !files::CreateDirectories(file / "sub"); }},
      {"delete a folder", [&] { return !files::DeleteFile(dir_); }},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that one line means one from this call and not a sum over several.
    log.Clear();
    EXPECT_TRUE(c.fails()) << c.name;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << c.name;
  }
  // A failed write must not create the missing parent folder, and the failed delete must leave the
  // test folder alone.
  EXPECT_FALSE(files::DirectoryExists(missing));
  EXPECT_TRUE(files::DirectoryExists(dir_));
}

TEST_F(FoldersTest, AWriteCutShortKeepsTheOldFileAndLeavesNoTemporary) {
  const auto file = dir_ / "save.xml";
  ASSERT_TRUE(files::WriteAllText(file, "<old/>"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.xml"}) << "a write leaves no temporary";

  // 65536 bytes against a limit of 4096, so the write fails partway and not at opening.
  const std::vector<std::uint8_t> big(64 * 1024, 'x');
  LogCapture log;
  {
    // The inner block keeps the limit to this one write; the later write of the same data needs it
    // gone.
    test::FileSizeLimit limit(4096);
    EXPECT_FALSE(files::WriteAllBytes(file, big));
  }
  EXPECT_EQ(files::ReadAllText(file), "<old/>");
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.xml"});
  ASSERT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"files: cannot write " + file.string() + ": " +
                                     std::strerror(EFBIG)});

  // Once the data fits again, the same call replaces the file.
  EXPECT_TRUE(files::WriteAllBytes(file, big));
  EXPECT_EQ(files::ReadAllBytes(file), big);
}

TEST_F(FoldersTest, AReplacedFileKeepsItsPermissionsAndLinksAreWrittenThrough) {
  const auto file = dir_ / "settings.txt";
  ASSERT_TRUE(files::WriteAllText(file, "a"));
  // The mask can only be read by setting it, so the second call puts the old one back at once.
  // With a mask of 022, a new file gets 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(Mode(file), static_cast<stdfs::perms>(0666 & ~mask)) << "as a plain new file";

  // Differs from what the usual masks give a new file, so a replacement that took fresh
  // permissions would show.
  stdfs::permissions(file, static_cast<stdfs::perms>(0640));
  ASSERT_TRUE(files::WriteAllText(file, "b"));
  EXPECT_EQ(Mode(file), static_cast<stdfs::perms>(0640));

  stdfs::create_directories(dir_ / "real");
  const auto target = dir_ / "real" / "settings.txt";
  ASSERT_TRUE(files::WriteAllText(target, "old"));
  const auto link = dir_ / "link.txt";
  // Link and target lie in different folders, so the test sees whether the write replaces the link
  // itself or reaches the file behind it.
  stdfs::create_symlink(target, link);
  ASSERT_TRUE(files::WriteAllText(link, "new"));
  EXPECT_TRUE(stdfs::is_symlink(link));
  EXPECT_EQ(files::ReadAllText(target), "new");
  EXPECT_EQ(Entries(dir_ / "real"), std::vector<std::string>{"settings.txt"});
}

TEST_F(FoldersTest, AReadOnlyFileOrFolderIsNotReplaced) {
  // The permission checks below do not bind root, so the writes would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
  const auto folder = dir_ / "locked";
  stdfs::create_directories(folder);
  const auto inLocked = folder / "a.txt";
  const auto readOnly = dir_ / "b.txt";
  ASSERT_TRUE(files::WriteAllText(inLocked, "old a"));
  ASSERT_TRUE(files::WriteAllText(readOnly, "old b"));
  // Locked only after both files are written, since setting them up needs the access taken away
  // here.
  stdfs::permissions(folder, static_cast<stdfs::perms>(0555));
  stdfs::permissions(readOnly, static_cast<stdfs::perms>(0444));

  LogCapture log;
  // The file itself is still writable; it is the folder that refuses new entries, and the write
  // must then fail instead of changing the file in place.
  EXPECT_FALSE(files::WriteAllText(inLocked, "new"));
  // The opposite case: renaming over a file needs write access to its folder only, so the file's
  // own permission has to be respected separately.
  EXPECT_FALSE(files::WriteAllText(readOnly, "new"));
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(inLocked.string() + ": " + std::strerror(EACCES), LogLevel::Error));
  EXPECT_TRUE(log.Contains(readOnly.string() + ": " + std::strerror(EACCES), LogLevel::Error));
  EXPECT_EQ(files::ReadAllText(inLocked), "old a");
  EXPECT_EQ(files::ReadAllText(readOnly), "old b");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(Entries(), (std::vector<std::string>{"b.txt", "locked"}));
  // Gives write access back, since TearDown could not otherwise delete the file inside.
  stdfs::permissions(folder, static_cast<stdfs::perms>(0755));
}

TEST_F(FoldersTest, DeleteFileRemovesOnlyAnExistingFile) {
  ASSERT_TRUE(files::WriteAllText(dir_ / "f", "x"));
  EXPECT_TRUE(files::DeleteFile(dir_ / "f"));
  EXPECT_FALSE(files::FileExists(dir_ / "f"));
  LogCapture log;
  // Answers false without an error line, unlike deleting a folder, which does log one.
  EXPECT_FALSE(files::DeleteFile(dir_ / "f"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);  // nothing to delete is not an error
}

}  // namespace
}  // namespace engine
