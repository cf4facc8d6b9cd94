/*
 * Answers a text key from a constant table in the device's language. Pick and Get both ask Current
 * for the language and Texts for the list, then take a random or the first entry. An unknown key
 * travels through as an empty list and comes out as an empty string.
 */
#include "gameplay/game_text.h"

#include <algorithm>
#include <array>

#include "framework/library.h"
#include "kit/services/device_manager.h"

namespace sniper {

namespace {

using TextList = std::span<const std::string_view>;

// Repeats act as weights: an even draw over the five entries gives "NICE!" and "GREAT!" two
// chances each and "GOOD SHOT!" one.
constexpr std::array<std::string_view, 5> kKillEnglish = {"NICE!", "GREAT!", "NICE!", "GOOD SHOT!",
                                                          "GREAT!"};
constexpr std::array<std::string_view, 5> kKillChinese = {"牛!", "牛", "牛!", "牛", "牛!"};
constexpr std::array<std::string_view, 5> kMissEnglish = {"MISSED", "MISSED", "MISSED", "MISSED",
                                                          "MISSED"};
constexpr std::array<std::string_view, 5> kMissChinese = {"未命中..", "未命中..", "未命中..",
                                                          "未命中..", "未命中.."};
constexpr std::array<std::string_view, 1> kLowerEnglish = {"RELEASE HERE TO LOWER"};
constexpr std::array<std::string_view, 1> kLowerChinese = {"在此松开 收起瞄准镜"};

constexpr std::array<std::string_view, 1> kHeadshotEnglish = {"HEADSHOT"};
constexpr std::array<std::string_view, 1> kHeadshotChinese = {"爆头!"};

constexpr std::array<std::string_view, 1> kBystanderEnglish = {"YOU HIT A BYSTANDER"};
constexpr std::array<std::string_view, 1> kBystanderChinese = {"你击中了路人"};

// Rows only view the arrays above, which must therefore live as long as the program. The count
// must match the rows: a larger one would add rows with an empty key.
constexpr std::array<GameText::Row, 5> kTable = {{
    {"alert.kill", kKillEnglish, kKillChinese},
    {"alert.miss", kMissEnglish, kMissChinese},
    {"alert.headshot", kHeadshotEnglish, kHeadshotChinese},
    {"fail.bystander", kBystanderEnglish, kBystanderChinese},
    {"scope.lower", kLowerEnglish, kLowerChinese},
}};

}  // namespace

GameText::Language GameText::ForCode(std::string_view code) {
  // Compares the whole code, so a longer form such as "zh-CN" counts as English.
  return code == "zh" ? Language::Chinese : Language::English;
}

GameText::Language GameText::Current() {
  return ForCode(kit::DeviceManager::GetLanguage());
}

std::span<const GameText::Row> GameText::Table() {
  return kTable;
}

TextList GameText::Texts(std::string_view key, Language language) {
  auto row = std::find_if(kTable.begin(), kTable.end(), [&](const Row& r) { return r.key == key; });
  if (row == kTable.end()) return {};
  return language == Language::Chinese ? row->chinese : row->english;
}

std::string GameText::Pick(std::string_view key) {
  const auto texts = Texts(key, Current());
  if (texts.empty()) return "";
  const int last = static_cast<int>(texts.size()) - 1;
  // `last` is a valid index, 4 for five texts; the clamp keeps the index inside the list whatever
  // number comes back.
  return std::string(texts[std::clamp(LibraryBase::Random(0, last), 0, last)]);
}

std::string GameText::Get(std::string_view key) {
  const auto texts = Texts(key, Current());
  return texts.empty() ? "" : std::string(texts.front());
}

}  // namespace sniper
