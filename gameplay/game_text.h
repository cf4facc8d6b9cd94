// GameText: the game's own texts in the languages it speaks, chosen by the device's language:
// Chinese on a device set to Chinese, English on every other. A row holds the texts one key
// may show; where it has several, a random one is shown.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace sniper {

class GameText {
 public:
  enum class Language { English, Chinese };

  struct Row {
    std::string_view key;
    std::span<const std::string_view> english;
    std::span<const std::string_view> chinese;
  };

  // The language the game speaks on this device.
  static Language Current();
  // The language for a locale's language code ("zh" → Chinese; anything else English).
  static Language ForCode(std::string_view code);
  // The texts of `key` in `language`; empty for an unknown key.
  static std::span<const std::string_view> Texts(std::string_view key, Language language);
  // One of them at random with equal weight, in the current language; empty for an unknown key.
  static std::string Pick(std::string_view key);
  // The first of them in the current language.
  static std::string Get(std::string_view key);
  static std::span<const Row> Table();
};

}  // namespace sniper
