// A new install has an empty cache folder and may be served an empty list: both
// are a healthy start, answered with nothing to show and no complaint in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/animation/web/web_fixture.h"
#include "kit/services/data_manager.h"
#include "kit/services/house_ad_manager.h"
#include "platform/core/log.h"

using namespace kit;

namespace web_test {
namespace {

class EmptyState : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    StartRun("");
    engine::Entity::Create("HouseAd")->AddComponent<HouseAdManager>();
  }
};

TEST_F(EmptyState, AnEmptyOrHeaderOnlyHouseAdListIsAnEmptyListWithoutAWarning) {
  for (const char* text : {"", "folder\thttps://cdn.example.org/videos\nboost\nnormal\n"}) {
    SCOPED_TRACE(text);
    engine::LogCapture log;
    HouseAdManager::LoadNativeDatas(text);
    EXPECT_TRUE(HouseAdManager::NativeNormalDatas().empty());
    std::string link = "kept", name = "kept", contents = "kept";
    bool load = true;
    EXPECT_EQ(HouseAdManager::LoadNativeData(nullptr, nullptr, link, name, contents, load), 0);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u)
        << ::testing::PrintToString(log.Texts(engine::LogLevel::Warning));
  }
}

TEST_F(EmptyState, AnEmptyCacheFolderHoldsNothingToUseAndNothingIsSetAside) {
  const std::filesystem::path folder = CachePath("");
  std::filesystem::create_directories(folder);
  engine::LogCapture log;
  EXPECT_FALSE(DataManager::IsUsableCacheFile(CachePath("HouseAd/data.txt")));
  // An empty file is a download that never finished: missing, not damaged.
  DataManager::FindAndCreateFolder(CachePath("HouseAd/data.txt"));
  std::ofstream(CachePath("HouseAd/data.txt")).close();
  EXPECT_FALSE(DataManager::IsUsableCacheFile(CachePath("HouseAd/data.txt")));
  EXPECT_TRUE(std::filesystem::exists(CachePath("HouseAd/data.txt")));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u)
      << ::testing::PrintToString(log.Texts(engine::LogLevel::Warning));
}

}  // namespace
}  // namespace web_test
