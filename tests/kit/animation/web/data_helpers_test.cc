// DataManager's helpers: dates of version files, number lists, file names and
// folders, the enumeration parser, image signatures, colours and text assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/services/data_manager.h"
#include "platform/core/fields.h"
#include "platform/core/local_time.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"

using namespace kit;

// Runs DataManager's static helpers on fixed inputs, mostly from tables, and checks the log where
// a refused input has to be reported. The tests are independent of each other; the enumeration
// here serves just the parser test, which finds its names through the specialisation below. The
// folder test works on the real file system, and the last test starts a runtime because it loads
// assets by name.
enum class Weapon { Rifle = 2, Pistol = 5, Knife = 9 };

template <>
struct engine::EnumNames<Weapon> {
  // Deliberately out of numeric order: a fallback to the first listed name would give Pistol (5),
  // while the parser test expects Rifle (2).
  static constexpr EnumValueName values[] = {{5, "Pistol"}, {2, "Rifle"}, {9, "Knife"}};
};

namespace {

TEST(DataHelpers, GetDateTimeReadsTheVersionDateAndRefusesAnyOtherForm) {
  struct Case {
    const char* text;
    std::optional<engine::LocalDateTime> date;
  };
  // The date ends at a tab or line break, and an optional fourth field is the hour: 14 gives
  // 14:00, while 24 or a fifth field is refused. Year 99 means 1999 but 21 means 2021, and 29
  // February passes in 2024 and not in 2023.
  const Case cases[] = {
      {"21.05.03\tmore\tfields\n22.01.01", engine::LocalDateTime{2021, 5, 3, 0, 0, 0}},
      {"21.05.03.14\r\nnext line", engine::LocalDateTime{2021, 5, 3, 14, 0, 0}},
      {"99.12.31", engine::LocalDateTime{1999, 12, 31, 0, 0, 0}},
      {"24.02.29", engine::LocalDateTime{2024, 2, 29, 0, 0, 0}},
      {"", std::nullopt},
      {"<!DOCTYPE html><html>", std::nullopt},
      {"21.5.3", std::nullopt},
      {"21.13.01", std::nullopt},
      {"23.02.29", std::nullopt},
      {"21.05.03.24", std::nullopt},
      {"21.05.03.14.00", std::nullopt},
      {"21.05", std::nullopt},
      {"2a.05.03", std::nullopt},
  };
  // One capture spans the whole table, so the check after the loop proves that at least one
  // refusal was logged, not that each was.
  engine::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<engine::TimePoint> got = DataManager::GetDateTime(c.text);
    ASSERT_EQ(got.has_value(), c.date.has_value());
    if (got) {
      // Compared as local time, so the result does not depend on the machine's time zone. The
      // assertion above guarantees that c.date holds a value here.
      EXPECT_EQ(engine::ToLocal(*got), *c.date);
    }
  }
  EXPECT_TRUE(log.Contains("is not a date of the form yy.MM.dd", engine::LogLevel::Warning));
}

TEST(DataHelpers, StringToIntListKeepsTheNumbersAndSkipsTheRest) {
  struct Case {
    const char* text;
    std::vector<int> list;
  };
  // Order is kept, not sorted. An item counts as a whole: "1 2" is dropped rather than read as 1,
  // and 99999999999, too large for an int, is skipped without losing the 8 after it.
  const Case cases[] = {
      {"", {}},         {"3,1,2", {3, 1, 2}}, {" -4 , +7,0", {-4, 7, 0}},
      {"1,,2", {1, 2}}, {"a,5,", {5}},        {"99999999999,8", {8}},
      {"1 2,3", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DataManager::StringToIntList(c.text), c.list);
  }
}

TEST(DataHelpers, FileNamesAndFolders) {
  EXPECT_EQ(DataManager::GetFileNameFromUrl("https://cdn.example.org/videos/clip.mp4"), "clip.mp4");
  EXPECT_EQ(DataManager::GetFileNameFromUrl("clip.mp4"), "clip.mp4");
  EXPECT_EQ(DataManager::GetFileNameFromUrl("https://cdn.example.org/"), "");

  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/longshot-folder-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  // The file's name also names a folder on the way: only the last component goes.
  const std::string path = (root / "clip.mp4" / "inner" / "clip.mp4").string();
  DataManager::FindAndCreateFolder(path);
  EXPECT_TRUE(std::filesystem::is_directory(root / "clip.mp4" / "inner"));
  EXPECT_FALSE(std::filesystem::exists(path));
  // Without a slash there is no folder part, so nothing may appear in the working directory.
  DataManager::FindAndCreateFolder("no-slash.txt");
  EXPECT_FALSE(std::filesystem::exists("no-slash.txt"));
  // The checks above use EXPECT, which carries on after a failure, so the temporary folder is
  // still removed.
  std::filesystem::remove_all(root);
}

TEST(DataHelpers, GetEnumFromStringIgnoresCaseAndBlanksAndRaisesForOtherTypes) {
  EXPECT_EQ(DataManager::GetEnumFromString<Weapon>("  kNiFe \t"), Weapon::Knife);
  EXPECT_EQ(DataManager::GetEnumFromString<Weapon>("PISTOL"), Weapon::Pistol);
  // No match: the value with the smallest number, whatever the order of the names.
  EXPECT_EQ(DataManager::GetEnumFromString<Weapon>("cannon"), Weapon::Rifle);
  EXPECT_EQ(DataManager::GetEnumFromString<Weapon>(""), Weapon::Rifle);
  try {
    // The call has to compile for int too, as the refusal is an exception at run time.
    DataManager::GetEnumFromString<int>("1");
    FAIL() << "no error for a type that is not an enumeration";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "T must be an enumerated type");
  }
}

TEST(DataHelpers, CheckPngFileTakesPngAndJpegStartsOnly) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  // The two JPEG starts differ in their fourth byte, 224 or 225, and both must pass. Four correct
  // PNG bytes are too few.
  const Case cases[] = {
      {"png", {137, 80, 78, 71, 13, 10, 26, 10, 0, 0}, true},
      {"jfif jpeg", {255, 216, 255, 224, 0, 16, 74, 70, 73, 70, 0}, true},
      {"exif jpeg", {255, 216, 255, 225, 0, 16, 69, 120, 105, 102}, true},
      {"short png", {137, 80, 78, 71}, false},
      {"empty", {}, false},
      {"html", {'<', 'h', 't', 'm', 'l', '>', ' ', ' ', ' ', ' '}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, so an earlier warning cannot count for a later one; accepted
    // bytes must log none.
    engine::LogCapture log;
    EXPECT_EQ(DataManager::CheckPngFile(c.bytes), c.ok);
    EXPECT_EQ(log.Contains("Texture cannot be loaded", engine::LogLevel::Warning), !c.ok);
  }
}

TEST(DataHelpers, ColourValueHelpersKeepHueAndSaturation) {
  // The alpha of 0.3 shows that the result comes back opaque instead of keeping its input's alpha.
  const engine::Color orange{1.0f, 0.5f, 0.0f, 0.3f};
  const engine::Color half = DataManager::ConvertColorValueInHalf(orange);
  EXPECT_NEAR(half.r, 0.5f, 1e-5);
  EXPECT_NEAR(half.g, 0.25f, 1e-5);
  EXPECT_NEAR(half.b, 0.0f, 1e-5);
  EXPECT_EQ(half.a, 1.0f);
  // The ratio is the share taken away: 0.8 * (1 - 0.25) = 0.6.
  const engine::Color teal = DataManager::ReduceColorValueByRatio({0.2f, 0.8f, 0.6f, 1}, 0.25f);
  EXPECT_NEAR(teal.r, 0.15f, 1e-5);
  EXPECT_NEAR(teal.g, 0.6f, 1e-5);
  EXPECT_NEAR(teal.b, 0.45f, 1e-5);
  const engine::Color grey = DataManager::ConvertColorValueInHalf({0.8f, 0.8f, 0.8f, 1});
  EXPECT_NEAR(grey.r, 0.4f, 1e-5);
  EXPECT_NEAR(grey.b, 0.4f, 1e-5);
}

TEST(DataHelpers, RetryPausesDoubleUpToAMinute) {
  // Attempts count from 1, so the seventh would double to 64 and is held at 60.
  const float expected[] = {1, 2, 4, 8, 16, 32, 60, 60};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(DataManager::RetryPause(i + 1), expected[i]) << i;
}

TEST(DataHelpers, GetStringFromLocalTextLogsAMissingOrEmptyAsset) {
  engine::RuntimeOptions o;
  o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/content";
  engine::Runtime rt(std::move(o));
  engine::RegisterEngineComponents(rt);
  engine::LogCapture log;
  EXPECT_EQ(DataManager::GetStringFromLocalText("hello"), "안녕 hello\n");
  // Has to come before the failing loads below, whose errors land in the same capture.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  EXPECT_EQ(DataManager::GetStringFromLocalText("missing"), "");
  EXPECT_TRUE(log.Contains("missing : 파일 없음.", engine::LogLevel::Error));
  // Missing and empty assets both return "", so just the log tells them apart.
  EXPECT_EQ(DataManager::GetStringFromLocalText("empty"), "");
  EXPECT_TRUE(log.Contains("empty : 내용 없음.", engine::LogLevel::Error));
}

}  // namespace
