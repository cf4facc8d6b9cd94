/*
 * Splits text into pieces and reads integers from them; StringToIntList and SplitRows both build
 * on SplitText.
 */
#include "kit/services/list_text.h"

#include <climits>
#include <cstdint>

namespace kit {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool ParseInt32(std::string_view text, int& value) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
  const int64_t limit = negative ? int64_t(INT_MAX) + 1 : int64_t(INT_MAX);
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    // Checked after each digit, so `n` stays far below the 64-bit limit however long the piece is.
    if (n > limit) return false;
  }
  value = static_cast<int>(negative ? -n : n);
  return true;
}

}  // namespace

std::vector<int> StringToIntList(std::string_view value) {
  std::vector<int> list;
  if (value.empty()) return list;
  // "3, x,,7" gives 3 and 7.
  for (const std::string& piece : SplitText(value, ',')) {
    int n = 0;
    if (ParseInt32(piece, n)) list.push_back(n);
  }
  return list;
}

std::vector<std::string> SplitRows(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a CR right before an LF is dropped; a lone CR stays in its row.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    joined.push_back(text[i]);
  }
  return SplitText(joined, '\n');
}

std::vector<std::string> SplitText(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      // The rest after the last separator is a piece even when empty, so "a," split at ',' gives
      // "a" and "".
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace kit
