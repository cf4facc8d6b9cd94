/*
 * Checks the conversions between time points, local calendar fields and text, and the clock that
 * supplies the current local time. FromLocal and ToLocal are the base: the tests build a moment
 * from fields, format or parse it, and compare the result as a time point or as fields. The fixed
 * format accepts one exact form, while the general parser takes several separators and needs a
 * DateOrder to settle which number is the month. The clock test replaces the time source through a
 * Runtime service.
 */
#include "platform/core/local_time.h"

#include <gtest/gtest.h>

#include "platform/core/runtime.h"

namespace engine {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

TEST(LocalTime, TheCultureFreeTextReadsBackToTheSameSecond) {
  // The moments include a leap day, both sides of a year's end, and 2038-01-19 03:14:08, which in
  // UTC is one second more than a signed 32-bit count of seconds can hold.
  const LocalDateTime moments[] = {
      {2026, 12, 24, 16, 35, 30}, {2024, 2, 29, 0, 0, 0},  {1999, 12, 31, 23, 59, 59},
      {2026, 1, 1, 0, 0, 1},      {2026, 7, 15, 12, 0, 0}, {2038, 1, 19, 3, 14, 8},
  };
  for (const LocalDateTime& m : moments) {
    const TimePoint t = FromLocal(m);
    const std::string text = FormatLocalDateTime(t);
    SCOPED_TRACE(text);
    EXPECT_EQ(ToLocal(t), m);
    auto back = ParseLocalDateTime(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, t);
  }
  EXPECT_EQ(FormatLocalDateTime(FromLocal({2026, 12, 24, 16, 35, 30})), "2026-12-24T16:35:30");
  // The fraction of a second is not kept.
  const TimePoint t = FromLocal({2026, 3, 1, 8, 0, 0}) + std::chrono::milliseconds(900);
  EXPECT_EQ(FormatLocalDateTime(t), "2026-03-01T08:00:00");
}

TEST(LocalTime, OnlyTheExactFormOfARealDateParses) {
  // The shape alone is not enough: 2026-02-29 is well formed but 2026 is no leap year, and
  // 24:00:00 is not taken as the next midnight.
  for (const char* bad : {"", "garbage", "2026-12-24", "2026-12-24T16:35", "2026-12-24T16:35:30Z",
                          "2026-12-24 16:35:30", "2026-13-01T00:00:00", "2026-02-29T10:00:00",
                          "2026-04-31T10:00:00", "2026-12-24T24:00:00", "2026-12-24T16:60:00",
                          " 2026-12-24T16:35:30", "26-12-24T16:35:30", "2026-1-24T16:35:30"}) {
    EXPECT_FALSE(ParseLocalDateTime(bad).has_value()) << bad;
  }
}

TEST(LocalTime, MidnightIsTheStartOfTheLocalDay) {
  const TimePoint evening = FromLocal({2026, 3, 5, 17, 20, 11});
  EXPECT_EQ(LocalMidnight(evening), FromLocal({2026, 3, 5, 0, 0, 0}));
  EXPECT_EQ(ToLocal(LocalMidnight(evening)), (LocalDateTime{2026, 3, 5, 0, 0, 0}));
  EXPECT_EQ(LocalMidnight(FromLocal({2026, 3, 5, 0, 0, 0})), FromLocal({2026, 3, 5, 0, 0, 0}));
  // One second before midnight plus two seconds is 00:00:01 on the 5th, so the result must lie
  // before that.
  EXPECT_LT(LocalMidnight(evening), FromLocal({2026, 3, 4, 23, 59, 59}) + seconds(2));
  // Fields out of range carry over.
  EXPECT_EQ(ToLocal(FromLocal({2026, 4, 31, 10, 0, 0})), (LocalDateTime{2026, 5, 1, 10, 0, 0}));
}

TEST(LocalTime, GeneralFormsOfCulturesReadByTheirDateOrder) {
  struct Case {
    const char* text;
    DateOrder order;
    LocalDateTime expected;
  };
  // With a 12-hour clock, 12:05 AM is hour 0 and 12:00 pm stays hour 12. The text 03/05/2024
  // appears twice and gives March 5 or May 3 by its order. A year in front overrides the order,
  // and missing seconds count as 0.
  const Case cases[] = {
      {"12/24/2026 4:35:30 PM", DateOrder::MonthDayYear, {2026, 12, 24, 16, 35, 30}},
      {"12/24/2026 12:05:00 AM", DateOrder::MonthDayYear, {2026, 12, 24, 0, 5, 0}},
      {"1/2/2026 12:00:00 pm", DateOrder::MonthDayYear, {2026, 1, 2, 12, 0, 0}},
      {"03/05/2024 10:00:00", DateOrder::MonthDayYear, {2024, 3, 5, 10, 0, 0}},
      {"03/05/2024 10:00:00", DateOrder::DayMonthYear, {2024, 5, 3, 10, 0, 0}},
      {"24.12.2026 16:35:30", DateOrder::DayMonthYear, {2026, 12, 24, 16, 35, 30}},
      {"24-12-2026 16:35", DateOrder::DayMonthYear, {2026, 12, 24, 16, 35, 0}},
      {"2026/12/24 16:35:30", DateOrder::MonthDayYear, {2026, 12, 24, 16, 35, 30}},
      {"2026. 12. 24. 16:35:30", DateOrder::DayMonthYear, {2026, 12, 24, 16, 35, 30}},
      {"2026-12-24 6:35:30", DateOrder::DayMonthYear, {2026, 12, 24, 6, 35, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = ParseGeneralDateTime(c.text, c.order);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(ToLocal(*t), c.expected);
  }
  // A time is required, the year needs four digits, and an hour of 13 cannot go with PM.
  for (const char* bad : {"", "garbage", "12/24/2026", "13/24/2026 10:00:00", "24.12.26 10:00:00",
                          "12/24/2026 4:35:30 XM", "12/24/2026 13:00:00 PM", "2/30/2026 10:00:00",
                          "12/24/2026T10:00:00", "12/24/2026 10:00:00 PM extra"}) {
    EXPECT_FALSE(ParseGeneralDateTime(bad, DateOrder::MonthDayYear).has_value()) << bad;
  }
}

TEST(LocalTime, TheClockFollowsItsSourceAndFallsBackToTheSystemClock) {
  // The first reading has to happen with no Runtime alive, since it checks the fallback to the
  // system clock.
  ASSERT_EQ(Runtime::CurrentOrNull(), nullptr);
  const auto system = std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(LocalClock::CurrentNow() - system), hours(1));

  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>();
  o.readBuildList = false;
  Runtime rt(std::move(o));
  LocalClock& clock = rt.Service<LocalClock>();
  const TimePoint christmas = FromLocal({2026, 12, 24, 16, 35, 30});
  clock.SetNow(christmas);
  EXPECT_EQ(LocalClock::CurrentNow(), christmas);
  TimePoint moving = christmas;
  // The source is called again at each reading, so changing the captured variable moves the clock,
  // even backwards. The capture is by reference and valid just while that variable lives, so the
  // source is dropped before the test ends.
  clock.SetSource([&] { return moving; });
  moving -= hours(48);
  EXPECT_EQ(LocalClock::CurrentNow(), christmas - hours(48));
  clock.UseSystemClock();
  EXPECT_LT(std::chrono::abs(LocalClock::CurrentNow() - system), hours(1));
}

}  // namespace
}  // namespace engine
