/*
 * Checks that the static getters of PublishManager serve the values of a settings file laid over
 * the fields set in the scene. A bad file or key is logged and leaves the scene value standing,
 * and a release date that is no calendar date reads as the start of 1970 in local time. Make sets
 * the fields on an inactive entity and then activates it, so the manager starts with them in
 * place. One manager is registered at a time, so tests that need several in turn destroy each and
 * step a frame before the next.
 */
#include "kit/services/publish_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/ui/register_ui.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/scene/resources.h"
#include "support/probe.h"

using namespace kit;

namespace {

class PublishManagerTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    RegisterCommonUiComponents(rt->Types());
    // The root must be set before Make runs, since names such as "Kit/Publisher" are looked up
    // beneath it.
    rt->GetResources().SetRoot(std::string(LONGSHOT_FIXTURES_DIR) + "/kit/content/resources");
  }
  // A manager with the given scene fields, reading `file`.
  PublishManager* Make(std::string file, int year = 0, int month = 0, int day = 0, int hour = 0) {
    engine::Entity* e = engine::Entity::Create("Publish");
    e->SetActive(false);
    auto* m = e->AddComponent<PublishManager>();
    m->settingsFile = std::move(file);
    m->releaseYear = year;
    m->releaseMonth = month;
    m->releaseDay = day;
    m->releaseHour = hour;
    // Differs from the domain in the settings file, so a test can tell which of the two sources
    // won.
    m->domain = "https://scene.example.org";
    e->SetActive(true);
    return m;
  }
};

TEST_F(PublishManagerTest, TheSettingsFileFillsEveryPublisherSetting) {
  PublishManager* m = Make("Kit/Publisher");
  ASSERT_EQ(PublishManager::Instance(), m);
  // Make was called with zeros for the date, so a valid date can come only from the file. 2028 is
  // a leap year, which makes 29 February valid.
  EXPECT_EQ(PublishManager::ReleaseDate(), engine::FromLocal({2028, 2, 29, 23, 0, 0}));
  EXPECT_EQ(PublishManager::Domain(), "https://data.example.org");
  EXPECT_EQ(PublishManager::ControllerFolder(), "shared");
  EXPECT_EQ(PublishManager::GameFolder(), "sniper");
  EXPECT_EQ(m->iosProductPage, "https://ios.example.org/app/id42");
  EXPECT_EQ(PublishManager::AndroidDeveloperStore(), "https://store.example.org/dev?id=7");
  EXPECT_EQ(PublishManager::IosDeveloperStore(), "https://ios.example.org/developer/id7");
  EXPECT_EQ(PublishManager::FacebookPage(), "https://facebook.example.org/maker");
  EXPECT_EQ(PublishManager::InstagramPage(), "https://instagram.example.org/maker");
  EXPECT_EQ(PublishManager::TwitterPage(), "https://twitter.example.org/maker");
  EXPECT_EQ(PublishManager::PolicyPage(), "https://data.example.org/privacy");
  EXPECT_EQ(PublishManager::AndroidStorePrefix(),
            "https://store.example.org/store/apps/details?id=");
  EXPECT_EQ(PublishManager::IosStorePrefix(), "https://ios.example.org/app/id");
  EXPECT_EQ(PublishManager::SupportMail(), "help@example.org");

  // A second manager steps aside.
  PublishManager* second = Make("Kit/Publisher");
  EXPECT_FALSE(second->GetEntity().IsActiveSelf());
  EXPECT_EQ(PublishManager::Instance(), m);
}

TEST_F(PublishManagerTest, BadSettingsAreReportedAndTheSceneValuesStay) {
  struct Case {
    const char* file;
    const char* logged;
  };
  const Case cases[] = {
      {"Kit/WrongTypes", "\"domain\" must be a text"},
      {"Kit/Truncated", "Kit/Truncated"},
      {"Kit/Missing", "no settings file \"Kit/Missing\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Capturing starts before Make because the errors are logged while the manager is being
    // activated.
    engine::LogCapture log;
    PublishManager* m = Make(c.file, 2027, 5, 3, 9);
    EXPECT_TRUE(log.Contains(c.logged, engine::LogLevel::Error));
    EXPECT_EQ(PublishManager::Domain(), "https://scene.example.org");
    EXPECT_EQ(PublishManager::ReleaseDate(), engine::FromLocal({2027, 5, 3, 9, 0, 0}));
    // Instance must be free again before the next case; otherwise the next manager would step
    // aside and its file would go untested.
    rt->Destroy(&m->GetEntity());
    rt->Step();
    EXPECT_EQ(PublishManager::Instance(), nullptr);
  }
  // The good keys of a partly bad file are still taken; a misspelt key is named.
  engine::LogCapture log;
  // Keys are judged one by one: a wrong type costs that key its value, while the Facebook page
  // from the same file is accepted.
  Make("Kit/WrongTypes", 2027, 5, 3, 9);
  EXPECT_EQ(PublishManager::FacebookPage(), "https://facebook.example.org/maker");
  EXPECT_TRUE(log.Contains("\"releaseYear\" must be a whole number", engine::LogLevel::Error));
  EXPECT_TRUE(
      log.Contains("\"faceboookPage\" is not a publisher setting", engine::LogLevel::Warning));
}

TEST_F(PublishManagerTest, AReleaseDateThatIsNotACalendarDateIsLoggedAndReadAs1970) {
  struct Case {
    int year, month, day, hour;
    bool valid;
  };
  // The cases straddle each limit: hours run from 0 to 23, April has 30 days, and a century year
  // is a leap year only if divisible by 400, so 29 February exists in 2000 but not in 1900.
  const Case cases[] = {
      {2026, 12, 24, 0, true}, {2028, 2, 29, 23, true}, {2027, 2, 29, 0, false},
      {2026, 4, 31, 0, false}, {2026, 13, 1, 0, false}, {2026, 0, 1, 0, false},
      {2026, 1, 0, 0, false},  {2026, 1, 1, 24, false}, {2026, 1, 1, -1, false},
      {0, 0, 0, 0, false},     {1900, 2, 29, 0, false}, {2000, 2, 29, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day) + " " + std::to_string(c.hour));
    engine::LogCapture log;
    PublishManager* m = Make("", c.year, c.month, c.day, c.hour);
    // Comparing with !c.valid checks both directions: a bad date must be logged and a good one
    // must not be.
    EXPECT_EQ(log.Contains("is not a calendar date", engine::LogLevel::Error), !c.valid);
    const engine::LocalDateTime expected =
        c.valid ? engine::LocalDateTime{c.year, c.month, c.day, c.hour, 0, 0}
                : engine::LocalDateTime{1970, 1, 1, 0, 0, 0};
    // Converting back to local time keeps the comparison independent of the machine's time zone.
    EXPECT_EQ(engine::ToLocal(PublishManager::ReleaseDate()), expected);
    rt->Destroy(&m->GetEntity());
    rt->Step();
  }
  // No manager is left here. The last case held a valid date in 2000, so 1970 cannot be a leftover
  // from it.
  EXPECT_EQ(engine::ToLocal(PublishManager::ReleaseDate()), (engine::LocalDateTime{1970, 1, 1}));
}

}  // namespace
