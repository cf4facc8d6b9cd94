/*
 * Checks how the access manager counts days, measures the time away and stamps the last access,
 * all on a clock set by hand. A start compares the clock with the stored stamp: a later calendar
 * day raises the day count and clears the daily rate flag, and the difference becomes the offline
 * time. Leaving writes the new stamp, so the clock must be moved before each start or leave. The
 * first fixture plays several lives of the manager within one runtime, while the second gives each
 * run its own runtime and shares only the settings folder.
 */
#include "kit/services/access_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "kit/services/register_access_device.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/device/locale.h"
#include "platform/storage/settings_store.h"
#include "support/probe.h"

using namespace kit;

namespace {

using engine::FromLocal;
using engine::LocalDateTime;
using std::chrono::minutes;
using std::chrono::seconds;

class AccessTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The component types must be known to the runtime before a test adds an AccessManager.
    RegisterAccessDeviceComponents(rt->Types());
  }

  void SetNow(const LocalDateTime& local) {
    rt->Service<engine::LocalClock>().SetNow(FromLocal(local));
  }

  // The app starts: the manager is created, then its first frame runs.
  AccessManager* Start(const LocalDateTime& local) {
    // The clock comes first because the start reads it for the day count and the time away. The
    // returned pointer is good only until Leave destroys the entity.
    SetNow(local);
    auto* manager = engine::Entity::Create("Access")->AddComponent<AccessManager>();
    rt->Step();
    return manager;
  }

  // The app loses focus and is closed; the next Start is a new life of the manager.
  void Leave(const LocalDateTime& local) {
    SetNow(local);
    rt->SendAppFocus(false);
    // The step below completes the destruction. A manager still registered as the instance would
    // make the next one stand down instead of counting.
    if (AccessManager* m = AccessManager::Instance()) rt->Destroy(&m->GetEntity());
    rt->Step();
  }
};

TEST_F(AccessTest, FirstStartEverCountsNothingAndKeepsTheDefaults) {
  // Set before the start, so the check below can tell an untouched flag from one that was cleared.
  AccessManager::SetTodayRateApp(true);
  Start({2026, 6, 1, 9, 0, 0});
  EXPECT_EQ(AccessManager::OfflineTime(), engine::TimeSpan::zero());
  EXPECT_EQ(AccessManager::AccessDayNum(), 0);
  EXPECT_TRUE(AccessManager::TodayRateApp()) << "not touched on the first start";
  EXPECT_TRUE(AccessManager::FirstAccess());
  EXPECT_EQ(AccessManager::AccessDayInRowNum(), 1);
  EXPECT_FALSE(AccessManager::Social());
  EXPECT_FALSE(AccessManager::RateApp());
  // Starting writes no stamp; that happens on leaving.
  EXPECT_FALSE(rt->Settings().HasKey("LastAccess"));
  EXPECT_EQ(AccessManager::LastAccess(), FromLocal({2026, 6, 1, 9, 0, 0})) << "absent reads as now";

  // The flags are plain stored ints, read on every access.
  AccessManager::SetFirstAccess(false);
  AccessManager::SetSocial(true);
  EXPECT_EQ(rt->Settings().GetInt("FirstAccess", -1), 0);
  EXPECT_EQ(rt->Settings().GetInt("Social", -1), 1);
  // Any nonzero value is enough: 7 reads as true although the setters write 0 or 1.
  rt->Settings().SetInt("RateApp", 7);
  EXPECT_TRUE(AccessManager::RateApp());
}

TEST_F(AccessTest, AStartAfterMidnightCountsADayAndClearsTheDailyRateFlag) {
  Start({2026, 6, 1, 22, 0, 0});
  Leave({2026, 6, 1, 23, 59, 0});
  AccessManager::SetTodayRateApp(true);

  // Two minutes away is enough, because calendar dates are compared rather than 24-hour spans. The
  // eight hours away further down stay within one date and count nothing.
  Start({2026, 6, 2, 0, 1, 0});
  EXPECT_EQ(AccessManager::AccessDayNum(), 1);
  EXPECT_FALSE(AccessManager::TodayRateApp());
  EXPECT_EQ(AccessManager::OfflineTime(), minutes(2));

  // The same day again: nothing changes.
  Leave({2026, 6, 2, 10, 0, 0});
  AccessManager::SetTodayRateApp(true);
  Start({2026, 6, 2, 18, 0, 0});
  EXPECT_EQ(AccessManager::AccessDayNum(), 1);
  EXPECT_TRUE(AccessManager::TodayRateApp());
  EXPECT_EQ(AccessManager::OfflineTime(), std::chrono::hours(8));
}

// The day is counted at a start only, so neither frames after midnight nor losing and regaining
// focus raise the number.
TEST_F(AccessTest, RunningAcrossMidnightDoesNotCount) {
  Start({2026, 6, 1, 23, 30, 0});
  SetNow({2026, 6, 2, 0, 30, 0});
  rt->Run(3);
  rt->SendAppFocus(false);
  rt->SendAppFocus(true);
  rt->Run(3);
  EXPECT_EQ(AccessManager::AccessDayNum(), 0);
  EXPECT_EQ(AccessManager::LastAccess(), FromLocal({2026, 6, 2, 0, 30, 0}));
}

TEST_F(AccessTest, AClockSetBackCountsNoDayAndNoNegativeTimeAway) {
  Start({2026, 6, 5, 9, 0, 0});
  Leave({2026, 6, 5, 10, 0, 0});
  AccessManager::SetTodayRateApp(true);
  // The stamp says 5 June 10:00, so the plain difference would be minus 49 hours; it is held at
  // zero, and an earlier date is not a new day.
  Start({2026, 6, 3, 9, 0, 0});
  EXPECT_EQ(AccessManager::AccessDayNum(), 0);
  EXPECT_TRUE(AccessManager::TodayRateApp());
  EXPECT_EQ(AccessManager::OfflineTime(), engine::TimeSpan::zero());
  // Back on a later day than the stamp, it counts again.
  Leave({2026, 6, 3, 9, 30, 0});
  // Leaving on 3 June replaced the later stamp, so 4 June is compared with 3 June and counts.
  Start({2026, 6, 4, 9, 0, 0});
  EXPECT_EQ(AccessManager::AccessDayNum(), 1);
}

TEST_F(AccessTest, LastAccessIsStoredCultureFreeAndReadsBackExactly) {
  Start({2026, 12, 24, 9, 0, 0});
  // A locale with another date order is active while the stamp is written, and a different one
  // while it is read, so neither may influence the stored form.
  rt->Service<engine::UserLocale>().SetName("de_AT.UTF-8");
  Leave({2026, 12, 24, 16, 35, 30});
  EXPECT_EQ(rt->Settings().GetString("LastAccess"), "2026-12-24T16:35:30");
  rt->Service<engine::UserLocale>().SetName("en_US.UTF-8");
  EXPECT_EQ(AccessManager::LastAccess(), FromLocal({2026, 12, 24, 16, 35, 30}));
  // Quitting stamps it too (a desktop window can close while it has focus).
  Start({2026, 12, 25, 8, 0, 0});
  SetNow({2026, 12, 25, 8, 10, 5});
  // Sent without a focus loss before it, so the stamp can come only from the quit.
  rt->SendAppQuit();
  EXPECT_EQ(rt->Settings().GetString("LastAccess"), "2026-12-25T08:10:05");
}

TEST_F(AccessTest, OlderTextsInTheCulturesGeneralFormStillRead) {
  struct Case {
    const char* locale;
    const char* stored;
    LocalDateTime expected;
  };
  // The locale active at reading decides the order of day and month: 03/05/2024 is 5 March under
  // en_US but 3 May under en_GB. The first row also needs the PM marker, turning 4:35 into 16:35.
  const Case cases[] = {
      {"en_US.UTF-8", "12/24/2026 4:35:30 PM", {2026, 12, 24, 16, 35, 30}},
      {"en_US.UTF-8", "03/05/2024 10:00:00", {2024, 3, 5, 10, 0, 0}},
      {"en_GB.UTF-8", "03/05/2024 10:00:00", {2024, 5, 3, 10, 0, 0}},
      {"de_AT.UTF-8", "24.12.2026 16:35:30", {2026, 12, 24, 16, 35, 30}},
      {"ja_JP.UTF-8", "2026/12/24 16:35:30", {2026, 12, 24, 16, 35, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.stored);
    rt->Service<engine::UserLocale>().SetName(c.locale);
    rt->Settings().SetString("LastAccess", c.stored);
    EXPECT_EQ(AccessManager::LastAccess(), FromLocal(c.expected));
  }
  rt->Service<engine::UserLocale>().SetName("en_US.UTF-8");
  rt->Settings().SetString("LastAccess", "12/24/2026 4:35:30 PM");
  // An older text drives a start like a current one: from 24 December 16:35:30 to 8:00 the next
  // day is one new day and 15 h 24 min 30 s away.
  Start({2026, 12, 25, 8, 0, 0});
  EXPECT_EQ(AccessManager::AccessDayNum(), 1);
  EXPECT_EQ(AccessManager::OfflineTime(),
            FromLocal({2026, 12, 25, 8, 0, 0}) - FromLocal({2026, 12, 24, 16, 35, 30}));
}

// A stamp that is present but unreadable counts a day, unlike an absent one, which counts nothing.
// 2026-02-30 has the right shape but names no real day.
TEST_F(AccessTest, AnUnreadableStampCountsAsTheFirstStartOfADay) {
  for (const char* stored : {"garbage", "", "2026-02-30T10:00:00", "99/99/9999 99:99:99"}) {
    SCOPED_TRACE(stored);
    rt->Settings().SetString("LastAccess", stored);
    // Set again in each round, since the previous one left the count at 5 and the flag cleared.
    AccessManager::SetAccessDayNum(4);
    AccessManager::SetTodayRateApp(true);
    engine::LogCapture log;
    Start({2026, 6, 2, 9, 0, 0});
    EXPECT_EQ(AccessManager::AccessDayNum(), 5);
    EXPECT_FALSE(AccessManager::TodayRateApp());
    EXPECT_EQ(AccessManager::OfflineTime(), engine::TimeSpan::zero());
    EXPECT_EQ(AccessManager::LastAccess(), FromLocal({2026, 6, 2, 9, 0, 0}));
    // Counted after the additional read above, so the warning comes once and not with each read.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("\"LastAccess\"", engine::LogLevel::Warning));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    // Leaving overwrites the unreadable text, so the next start has a valid stamp to compare with.
    Leave({2026, 6, 2, 9, 5, 0});
    EXPECT_EQ(rt->Settings().GetString("LastAccess"), "2026-06-02T09:05:00");
  }
}

TEST_F(AccessTest, ASecondManagerStandsDownForTheFirst) {
  AccessManager* first = Start({2026, 6, 1, 9, 0, 0});
  engine::Entity* later = engine::Entity::Create("Later");
  auto* second = later->AddComponent<AccessManager>();
  // The second manager switches off its own entity and leaves the first registered. Destroying it
  // later must not clear the instance either, which the check after the next step covers.
  EXPECT_FALSE(later->IsActiveSelf());
  EXPECT_EQ(AccessManager::Instance(), first);
  rt->Step();
  // The one that stood down neither counts nor stamps.
  rt->Destroy(later);
  rt->Step();
  EXPECT_EQ(AccessManager::Instance(), first);
  (void)second;
  rt->Destroy(&first->GetEntity());
  rt->Step();
  EXPECT_EQ(AccessManager::Instance(), nullptr);
}

TEST(AccessWithoutRuntime, PropertiesAnswerTheirDefaults) {
  // A runtime left over from another test would answer in place of the defaults.
  ASSERT_EQ(engine::Runtime::CurrentOrNull(), nullptr);
  EXPECT_TRUE(AccessManager::FirstAccess());
  EXPECT_EQ(AccessManager::AccessDayNum(), 0);
  EXPECT_EQ(AccessManager::AccessDayInRowNum(), 1);
  // There is no store to write to, so the setter has no effect and the getter keeps answering its
  // default.
  AccessManager::SetRateApp(true);
  EXPECT_FALSE(AccessManager::RateApp());
  // An absent stamp reads as the current time, here from the real clock, so only closeness can be
  // checked.
  EXPECT_LT(std::chrono::abs(AccessManager::LastAccess() - std::chrono::system_clock::now()),
            minutes(1));
}

// Each run is a new process in all but name: a fresh runtime on the same SQLite file.
class AccessRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's settings.
    dir = std::filesystem::temp_directory_path() /
          ("longshot-access-runs-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void Run(const LocalDateTime& start, const LocalDateTime& leave,
           const std::function<void()>& during = {}) {
    engine::RuntimeOptions o;
    o.clock = std::make_shared<engine::ManualClock>(0.1);
    o.readBuildList = false;
    o.settings = engine::OpenSettings(dir);
    // Being local, the runtime is gone when Run returns, before StoredInt or the next run opens
    // the same settings.
    engine::Runtime rt(std::move(o));
    RegisterAccessDeviceComponents(rt.Types());
    rt.Service<engine::LocalClock>().SetNow(FromLocal(start));
    engine::Entity::Create("Access")->AddComponent<AccessManager>();
    rt.Run(2);
    // Called after two frames, so the start has already been counted and `during` sees its result.
    if (during) during();
    rt.Service<engine::LocalClock>().SetNow(FromLocal(leave));
    rt.SendAppFocus(false);
    rt.SendAppPause(true);
    rt.SendAppQuit();
  }
  // Opens the store afresh, so it sees what was really saved. `def` comes back for an absent key;
  // passing -1 tells a missing value from a stored 0.
  int StoredInt(const char* key, int def) {
    auto store = engine::OpenSettings(dir);
    return store->GetInt(key, def);
  }

  std::filesystem::path dir;
};

TEST_F(AccessRunsTest, TenRunsOnTenDaysCountNineLaterDays) {
  Run({2026, 6, 1, 9, 0, 0}, {2026, 6, 1, 9, 30, 0});
  EXPECT_EQ(StoredInt("AccessDayNum", 0), 0);
  {
    // The inner block closes this store before the next run opens the same folder.
    auto store = engine::OpenSettings(dir);
    EXPECT_EQ(store->GetString("LastAccess"), "2026-06-01T09:30:00");
  }
  for (int day = 2; day <= 10; ++day) {
    Run({2026, 6, day, 9, 0, 0}, {2026, 6, day, 9, 30, 0}, [day] {
      // Set once the start of day 5 is over, so the flag lasts until the start of day 6 clears it.
      if (day == 5) AccessManager::SetTodayRateApp(true);
      if (day == 6) {
        EXPECT_FALSE(AccessManager::TodayRateApp()) << "cleared by the new day";
      }
    });
  }
  // The first start has no stamp to compare with and counts nothing, so ten days give nine.
  EXPECT_EQ(StoredInt("AccessDayNum", -1), 9);
  // A second run on the tenth day counts nothing more.
  Run({2026, 6, 10, 20, 0, 0}, {2026, 6, 10, 20, 30, 0});
  EXPECT_EQ(StoredInt("AccessDayNum", -1), 9);
  EXPECT_EQ(StoredInt("FirstAccess", -1), -1) << "only callers write it";
}

}  // namespace
