/*
 * Converts floating-point values to and from text through snprintf, strtof and strtod, returning
 * the same result types as <charconv>. Writing finds the shortest digits and a decimal exponent,
 * lays them out as fixed or scientific text, and copies the result into the caller's range.
 * Reading screens the start of the input for forms that strtod takes but from_chars does not, then
 * parses a terminated copy. It is compiled only when the fallback macro is set.
 */
#include "platform/core/float_chars.h"

#if ENGINE_FLOAT_CHARCONV_FALLBACK

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {

// All or nothing: text that does not fit leaves the range unwritten and returns `last` with an
// error. No terminating null is added.
std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// A float arrives widened to double, so it must be compared at float precision: "0.1" reads back
// as 0.1f, but not as that float's widened double value.
bool ReadsBack(const char* text, double value, bool single) {
  return single ? std::strtof(text, nullptr) == static_cast<float>(value)
                : std::strtod(text, nullptr) == value;
}

// The fewest significant digits that read back as `value`, and its decimal exponent:
// value = 0.d1d2d3... x 10^(exponent + 1).
void ShortestDigits(double value, bool single, std::string& digits, int& exponent) {
  char buffer[64];
  // Seventeen significant digits are enough to identify any double, so the last pass needs no
  // check.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    if (ReadsBack(buffer, value, single) || precision == 17) break;
  }
  // buffer is "d.ddde±XX" (no sign: value is positive here).
  const char* e = std::strchr(buffer, 'e');
  exponent = std::atoi(e + 1);
  digits.clear();
  for (const char* p = buffer; p < e; ++p)
    if (*p != '.') digits += *p;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string Scientific(const std::string& digits, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char e[16];
  std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + e;
}

// Three cases by where the point falls: "15" with exponent -3 gives "0.0015", "15" with 3 gives
// "1500", and "125" with 1 gives "12.5".
std::string Fixed(const std::string& digits, int exponent) {
  const int n = static_cast<int>(digits.size());
  if (exponent < 0) return "0." + std::string(-exponent - 1, '0') + digits;
  if (exponent + 1 >= n) return digits + std::string(exponent + 1 - n, '0');
  return digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
}

// Handles only nan, infinity and zero; signbit is needed because -0.0 < 0 is false.
std::string Special(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return std::signbit(value) ? "-0" : "0";
}

std::to_chars_result Shortest(char* first, char* last, double value, bool single, int format) {
  if (!std::isfinite(value) || value == 0) {
    std::string text = Special(value);
    if (value == 0 && format == 1) text += "e+00";
    return Put(first, last, text);
  }
  std::string sign = value < 0 ? "-" : "";
  std::string digits;
  int exponent = 0;
  // The digit search expects a positive value, so the sign is kept apart and put back at the end.
  // With format 0, 10000 ties with "1e+04" and stays fixed, while 100000 becomes "1e+05".
  ShortestDigits(std::fabs(value), single, digits, exponent);
  std::string sci = Scientific(digits, exponent), fixed = Fixed(digits, exponent);
  // 0: the shorter of the two, fixed on a tie; 1: scientific; 2: fixed.
  const std::string& text = format == 1   ? sci
                            : format == 2 ? fixed
                                          : (fixed.size() <= sci.size() ? fixed : sci);
  return Put(first, last, sign + text);
}

}  // namespace

std::to_chars_result FloatToChars(char* first, char* last, double value, bool single) {
  return Shortest(first, last, value, single, 0);
}

std::to_chars_result FloatToChars(char* first, char* last, double value, bool single,
                                  std::chars_format format) {
  if (format == std::chars_format::scientific) return Shortest(first, last, value, single, 1);
  if (format == std::chars_format::fixed) return Shortest(first, last, value, single, 2);
  return Shortest(first, last, value, single, 0);
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& out,
                                      bool single) {
  // from_chars takes an optional '-', then digits, a point, an exponent, inf or nan; no
  // white space, no '+', no hexadecimal prefix.
  const char* p = first;
  if (p < last && *p == '-') ++p;
  if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                     *p == 'I' || *p == 'n' || *p == 'N'))
    return {first, std::errc::invalid_argument};
  // strtod would read a hexadecimal number here; from_chars reads just the "0" and stops at the
  // "x".
  if (last - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    out = 0;
    return {p + 1, std::errc()};
  }
  // The input range need not end in a null, which strtod relies on to stop.
  std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  // Parsing a float directly avoids rounding twice, first to double and then to float.
  double value = single ? std::strtof(text.c_str(), &end) : std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  // ERANGE may also be set for a tiny but nonzero result, which is kept. On a real overflow or
  // underflow `out` is left unchanged.
  if (errno == ERANGE && (std::isinf(value) || value == 0))
    return {stop, std::errc::result_out_of_range};
  out = value;
  return {stop, std::errc()};
}

}  // namespace engine

#endif
