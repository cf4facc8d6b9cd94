/*
 * Checks how a LayerTable merges a JSON file of layer numbers and tags into its built-in names,
 * and what it does with a bad file. The fixture writes JSON text to one temporary file, passes its
 * path to Load and then queries the table. A good file adds to the built-ins, while a rejected one
 * leaves the names and tags as they were and logs one error that gives the reason.
 */
#include "platform/core/layers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class Layers : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove(file_, ec);
  }
  const fs::path& Write(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // caller passes the path to Load. Opening it truncates, which lets one test write many files
    // in turn.
    std::ofstream(file_) << text;
    return file_;
  }
  static std::string Tags(int count) {
    std::string text = R"({"layers": {"Target": 8}, "tags": [)";
    for (int i = 0; i < count; ++i) text += (i ? ",\"T" : "\"T") + std::to_string(i) + "\"";
    return text + "]}";
  }

  // The process id keeps test processes that run at the same time from overwriting each other's
  // file.
  fs::path file_ = fs::temp_directory_path() / ("layers-" + std::to_string(::getpid()) + ".json");
  LayerTable table_;
};

TEST_F(Layers, ReadsNamesAndTagsInOrderWithoutDuplicates) {
  ASSERT_TRUE(table_.Load(
      Write(R"({"layers": {"Target": 8, "UI": 5}, "tags": ["Boss", "Player", "Boss", "Extra"]})")));
  EXPECT_EQ(table_.NameToLayer("Target"), 8);
  EXPECT_EQ(table_.LayerToName(5), "UI");
  EXPECT_EQ(table_.NameToLayer("Water"), 4) << "built-in names stay";
  const auto& tags = table_.Tags();
  ASSERT_GE(tags.size(), 3u);
  // "Player" is already a built-in tag and the second "Boss" is a duplicate, so the file appends
  // just "Boss" and "Extra".
  EXPECT_EQ(tags[tags.size() - 2], "Boss");
  EXPECT_EQ(tags.back(), "Extra");
  EXPECT_TRUE(table_.HasTag("Player"));
  EXPECT_FALSE(table_.HasTag("Nobody"));
  table_.AddTag("Late");
  table_.AddTag("Late");
  EXPECT_TRUE(table_.HasTag("Late"));
  EXPECT_EQ(table_.Tags().back(), "Late");
  EXPECT_EQ(table_.Tags()[table_.Tags().size() - 2], "Extra");
}

TEST_F(Layers, TheLargestAllowedTagTableLoads) {
  // The table starts with 7 built-in tags, so this many more fill it exactly; the last one is
  // numbered kMaxTags - 8 because numbering starts at 0.
  ASSERT_TRUE(table_.Load(Write(Tags(LayerTable::kMaxTags - 7))));
  EXPECT_TRUE(table_.HasTag("T0"));
  EXPECT_TRUE(table_.HasTag("T" + std::to_string(LayerTable::kMaxTags - 8)));
  EXPECT_EQ(table_.Tags().size(), LayerTable::kMaxTags);
}

TEST_F(Layers, BadFilesKeepTheTablesAndSayWhy) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {Tags(100000), "more than 10000 tags"},
      {R"({"layers": {"Target": 4294967304}})", "layer 'Target' needs a number 0 to 31"},
      {R"({"layers": {"Target": 8.5}})", "layer 'Target' needs a number 0 to 31"},
      {R"({"layers": {"Target": -1}})", "layer 'Target' needs a number 0 to 31"},
      {R"({"layers": [1, 2]})", "'layers' must map names to numbers"},
      {R"({"tags": [1]})", "every tag must be a string"},
      {R"({"tags": "Boss"})", "'tags' must be a list of names"},
      {"{\"tags\": [" + std::string(5000, '[') + std::string(5000, ']') + "]}",
       "nested deeper than"},
      {R"({"layers": {)", "not valid JSON"},
  };
  for (const auto& c : cases) {
    LayerTable table;
    LogCapture log;
    EXPECT_FALSE(table.Load(Write(c.text))) << c.message;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << c.message;
    EXPECT_TRUE(log.Contains(c.message, LogLevel::Error))
        << c.message << ": got " << ::testing::PrintToString(log.Texts(LogLevel::Error));
    // The first case also holds a valid "Target": 8, so this shows that loading is all or nothing:
    // a fault in the tags keeps the layers out too.
    EXPECT_EQ(table.NameToLayer("Target"), -1) << c.message;
    EXPECT_EQ(table.Tags(), LayerTable().Tags()) << c.message;
  }
  LogCapture log;
  EXPECT_FALSE(
      table_.Load(fs::path(LONGSHOT_FIXTURES_DIR) / "bad_content" / "layer_number.layers.json"));
  EXPECT_TRUE(log.Contains("layer 'Target' needs a number 0 to 31", LogLevel::Error))
      << "2^32 + 8 does not wrap to 8";
  // Reading /dev/zero never reaches an end, so the kind of file has to be what stops the load.
  EXPECT_FALSE(table_.Load("/dev/zero"));
  EXPECT_TRUE(log.Contains("not a regular file", LogLevel::Error));
}

}  // namespace
}  // namespace engine
