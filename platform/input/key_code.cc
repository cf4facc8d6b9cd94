/*
 * Translates between key codes and their lower-case names through one table indexed by the enum
 * value, used in both directions.
 */
#include "platform/input/key_code.h"

#include <array>

namespace engine {
namespace {

constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

constexpr std::array<std::string_view, kKeyCount> kNames = {
    "",       "backspace",  "tab",         "return",    "escape",     "space",    "delete",
    "insert", "home",       "end",         "page up",   "page down",  "up",       "down",
    "left",   "right",      "0",           "1",         "2",          "3",        "4",
    "5",      "6",          "7",           "8",         "9",          "a",        "b",
    "c",      "d",          "e",           "f",         "g",          "h",        "i",
    "j",      "k",          "l",           "m",         "n",          "o",        "p",
    "q",      "r",          "s",           "t",         "u",          "v",        "w",
    "x",      "y",          "z",           "f1",        "f2",         "f3",       "f4",
    "f5",     "f6",         "f7",          "f8",        "f9",         "f10",      "f11",
    "f12",    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
};
// Too many names do not compile, and too few leave the last entry empty, which fails here. Two
// names swapped in the middle would go unnoticed, so a new key needs its name at the matching
// place.
static_assert(kNames[kKeyCount - 1] == "right alt", "one name per key, in the enum's order");

}  // namespace

std::string_view KeyName(KeyCode key) {
  int i = static_cast<int>(key);
  // A value outside the enum gives an empty name, the same as KeyCode::None.
  return i >= 0 && i < kKeyCount ? kNames[i] : std::string_view();
}

KeyCode KeyFromName(std::string_view name) {
  // The entry of KeyCode::None is empty too, so the search starts at 1. Matching is exact: "F1" is
  // not found, "f1" is.
  if (name.empty()) return KeyCode::None;
  for (int i = 1; i < kKeyCount; ++i)
    if (kNames[i] == name) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

}  // namespace engine
