/*
 * Picks the locale name from the environment and splits it into language and region; SetName keeps
 * the name and its parts in step.
 */
#include "platform/device/locale.h"

#include <cctype>
#include <cstdlib>

namespace engine {

LocaleParts ParseLocaleName(std::string_view name) {
  // language[_territory][.codeset][@modifier]
  name = name.substr(0, name.find_first_of(".@"));
  // Tested after the codeset is cut off, so "C.UTF-8" gives empty parts as "C" does.
  if (name == "C" || name == "POSIX" || name.empty()) return {};
  size_t split = name.find_first_of("_-");
  LocaleParts parts;
  for (char c : name.substr(0, split))
    parts.language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (split == std::string_view::npos) return parts;
  std::string_view region = name.substr(split + 1);
  // Only the second part can be the region: "zh_Hant_TW" yields "Hant", which is not two letters,
  // so region stays empty.
  region = region.substr(0, region.find_first_of("_-"));
  if (region.size() == 2 && std::isalpha(static_cast<unsigned char>(region[0])) &&
      std::isalpha(static_cast<unsigned char>(region[1]))) {
    for (char c : region)
      parts.region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return parts;
}

UserLocale::UserLocale(Runtime&) {
  SetName(NameFromEnvironment());
}

void UserLocale::SetName(std::string name) {
  name_ = std::move(name);
  parts_ = ParseLocaleName(name_);
}

std::string UserLocale::NameFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to an empty text counts as unset.
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace engine
