// The user's locale on this device: its language and region codes, read from
// the environment the way the C library does (LC_ALL, then LC_MESSAGES, then
// LANG), settable by a backend or a test.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Runtime;

struct LocaleParts {
  std::string language;  // "de"; empty for the "C" and "POSIX" locales
  std::string region;    // "AT", upper case; empty when the name gives none
};

// "de_AT.UTF-8" and "de-AT" → {"de", "AT"}; "de" → {"de", ""}; "C.UTF-8" → {"", ""}.
// A region that is not two letters (es_419) is left empty.
LocaleParts ParseLocaleName(std::string_view name);

class UserLocale {
 public:
  explicit UserLocale(Runtime&);

  // The locale name in force: the first of LC_ALL, LC_MESSAGES and LANG that is
  // set and not empty ("C" when none is).
  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  const std::string& Language() const { return parts_.language; }
  // The ISO 3166 region code, or empty.
  const std::string& Region() const { return parts_.region; }

  static std::string NameFromEnvironment();

 private:
  std::string name_;
  LocaleParts parts_;
};

}  // namespace engine
