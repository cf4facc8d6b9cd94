/*
 * Converts between moments and local calendar fields through the C library's time zone, and reads
 * and writes those fields as text. The small readers share one pattern: each takes a position in
 * the text and moves it forward over what it accepts, so a parser is a chain of them that stops at
 * the first mismatch. Both parsers check the fields with IsCalendarDate before FromLocal, because
 * FromLocal would silently carry bad values over.
 */
#include "platform/core/local_time.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/core/runtime.h"

namespace engine {
namespace {

bool IsLeapYear(int year) {
  // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, since it indexes the table unchecked.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Reads up to `maxDigits` digits at `pos`; false when there are none.
bool ReadNumber(std::string_view text, size_t& pos, int maxDigits, int& value, int& digits) {
  value = 0;
  digits = 0;
  // Stopping at `maxDigits` leaves further digits unread for the next step to reject, and the
  // limits of 4 or less used here keep `value` from overflowing.
  while (pos < text.size() && digits < maxDigits &&
         std::isdigit(static_cast<unsigned char>(text[pos]))) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0;
}

bool ReadExact(std::string_view text, size_t& pos, int digits, int& value) {
  int read = 0;
  return ReadNumber(text, pos, digits, value, read) && read == digits;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

void SkipSpaces(std::string_view text, size_t& pos) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
}

bool IsDateSeparator(char c) {
  return c == '/' || c == '.' || c == '-';
}

bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
  // `pos` must not exceed the text's size, or the unsigned subtraction wraps. `word` must be in
  // capitals, as only the text is converted.
  if (text.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
  return true;
}

}  // namespace

bool IsCalendarDate(const LocalDateTime& t) {
  // The month is tested before the day so that DaysInMonth is never called with a month outside
  // its table.
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
         t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

TimePoint FromLocal(const LocalDateTime& local) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // A negative value makes mktime work out whether daylight-saving time applies on that date.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

LocalDateTime ToLocal(TimePoint moment) {
  // Floor rounds toward the past even before 1970: half a second before the epoch belongs to
  // second -1, not second 0.
  std::time_t t =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(moment));
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

TimePoint LocalMidnight(TimePoint moment) {
  LocalDateTime day = ToLocal(moment);
  // Rebuilding from fields, not subtracting the elapsed seconds, stays right on days of 23 or 25
  // hours.
  day.hour = day.minute = day.second = 0;
  return FromLocal(day);
}

std::string FormatLocalDateTime(TimePoint moment) {
  LocalDateTime t = ToLocal(moment);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::optional<TimePoint> ParseLocalDateTime(std::string_view text) {
  LocalDateTime t;
  size_t pos = 0;
  // Every field has a fixed width, so "2026-1-05T..." fails at the month, and the size test
  // refuses trailing text.
  if (!ReadExact(text, pos, 4, t.year) || !Expect(text, pos, '-') ||
      !ReadExact(text, pos, 2, t.month) || !Expect(text, pos, '-') ||
      !ReadExact(text, pos, 2, t.day) || !Expect(text, pos, 'T') ||
      !ReadExact(text, pos, 2, t.hour) || !Expect(text, pos, ':') ||
      !ReadExact(text, pos, 2, t.minute) || !Expect(text, pos, ':') ||
      !ReadExact(text, pos, 2, t.second) || pos != text.size() || !IsCalendarDate(t))
    return std::nullopt;
  return FromLocal(t);
}

std::optional<TimePoint> ParseGeneralDateTime(std::string_view text, DateOrder order) {
  size_t pos = 0;
  SkipSpaces(text, pos);
  int part[3];
  int digits[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= text.size() || !IsDateSeparator(text[pos])) return std::nullopt;
      ++pos;
      SkipSpaces(text, pos);
    }
    // Up to four digits are allowed in each place because the year may be first or last; the digit
    // counts then tell which.
    if (!ReadNumber(text, pos, 4, part[i], digits[i])) return std::nullopt;
  }
  // "2026. 12. 24." ends its date with a separator too.
  if (pos < text.size() && text[pos] == '.') ++pos;

  LocalDateTime t;
  // The count of digits decides, not the value. "24.12.2026" has counts 2, 2, 4 and is year-last,
  // while "24.12.26" has no four-digit part and is refused.
  if (digits[0] == 4) {
    t.year = part[0];
    t.month = part[1];
    t.day = part[2];
  } else if (digits[2] == 4) {
    t.year = part[2];
    // With MonthDayYear "12/24/2026" gives month 12, day 24; with DayMonthYear it gives month 24,
    // which IsCalendarDate refuses later.
    t.month = order == DateOrder::MonthDayYear ? part[0] : part[1];
    t.day = order == DateOrder::MonthDayYear ? part[1] : part[0];
  } else {
    return std::nullopt;
  }

  size_t before = pos;
  SkipSpaces(text, pos);
  // At least one space must part date and time.
  if (pos == before) return std::nullopt;
  int read = 0;
  if (!ReadNumber(text, pos, 2, t.hour, read) || !Expect(text, pos, ':') ||
      !ReadExact(text, pos, 2, t.minute))
    return std::nullopt;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!ReadExact(text, pos, 2, t.second)) return std::nullopt;
  }
  SkipSpaces(text, pos);
  if (pos < text.size()) {
    bool pm = StartsWithNoCase(text, pos, "PM");
    if (!pm && !StartsWithNoCase(text, pos, "AM")) return std::nullopt;
    // With a mark the hour is on the 12-hour clock, so "16:35 PM" is refused.
    if (t.hour < 1 || t.hour > 12) return std::nullopt;
    // The remainder turns 12 into 0 first: 12 AM is 0, 12 PM is 12 and 4 PM is 16.
    t.hour = t.hour % 12 + (pm ? 12 : 0);
    pos += 2;
    SkipSpaces(text, pos);
    if (pos != text.size()) return std::nullopt;
  }
  if (!IsCalendarDate(t)) return std::nullopt;
  return FromLocal(t);
}

TimePoint LocalClock::CurrentNow() {
  Runtime* runtime = Runtime::CurrentOrNull();
  // Asking the runtime's clock first lets a source set there reach callers that hold no runtime.
  return runtime != nullptr ? runtime->Service<LocalClock>().Now()
                            : std::chrono::system_clock::now();
}

}  // namespace engine
