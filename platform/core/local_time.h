// Local calendar time: the current moment from a settable source, local dates
// and midnights through the C library's time zone, and a culture-free text form
// of a local date and time that reads back to the same second in any locale.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Runtime;

using TimePoint = std::chrono::system_clock::time_point;
using TimeSpan = std::chrono::system_clock::duration;

// A local date and time to the second, as the user's clock shows it.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const LocalDateTime&) const = default;
};

// The moment a local date and time names. Out-of-range fields carry over
// (31 April is 1 May); a time that a daylight-saving change skips is moved on.
TimePoint FromLocal(const LocalDateTime& local);
// The fields name a real date and time of years 1 to 9999, nothing carried over
// (no 31 April, no hour 24).
bool IsCalendarDate(const LocalDateTime& local);
LocalDateTime ToLocal(TimePoint moment);
// The start of the local calendar day that holds `moment`.
TimePoint LocalMidnight(TimePoint moment);

// "2026-12-24T16:35:30": local time, no zone, digits only, whatever the locale.
std::string FormatLocalDateTime(TimePoint moment);
// Exactly the form FormatLocalDateTime writes (a real calendar date); otherwise none.
std::optional<TimePoint> ParseLocalDateTime(std::string_view text);

// How a culture writes a date whose year comes last: 12/24/2026 or 24.12.2026.
enum class DateOrder { MonthDayYear, DayMonthYear };
// A culture's general date-and-time text ("12/24/2026 4:35:30 PM",
// "24.12.2026 16:35:30", "2026/12/24 16:35:30"): numbers split by '/', '.' or
// '-', a year of four digits first or last, then the time with or without
// seconds and an AM/PM mark. `order` settles a year-last date.
std::optional<TimePoint> ParseGeneralDateTime(std::string_view text, DateOrder order);

// The world's "now" for calendar purposes: the system clock unless a source is
// set (tests set one to cross a midnight or put the clock back).
class LocalClock {
 public:
  using Source = std::function<TimePoint()>;

  explicit LocalClock(Runtime&) {}

  TimePoint Now() const { return source_ ? source_() : std::chrono::system_clock::now(); }
  void SetSource(Source source) { source_ = std::move(source); }
  // A fixed "now" until it is set again or the system clock is restored.
  void SetNow(TimePoint moment) {
    source_ = [moment] { return moment; };
  }
  void UseSystemClock() { source_ = nullptr; }

  // The current runtime's clock, or the system clock when there is no runtime.
  static TimePoint CurrentNow();

 private:
  Source source_;
};

}  // namespace engine
