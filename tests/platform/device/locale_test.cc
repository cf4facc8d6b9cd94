/*
 * Checks how locale names are split, where the user's locale name comes from, and how region codes
 * map to English names and date orders. EnvVar objects set the environment for a scope, so nested
 * blocks layer one variable over another and fall back as they end. The region table is walked as
 * a whole, and so is the list of cultures, whose regions must have names.
 */
#include "platform/device/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "platform/core/runtime.h"
#include "platform/device/regions.h"

namespace engine {
namespace {

TEST(Locale, NamesSplitIntoLanguageAndRegion) {
  struct Case {
    const char* name;
    const char* language;
    const char* region;
  };
  // A region is kept here when it is two letters: "es_419" has digits and "zh_Hant_TW" has a
  // script in second place, so both give an empty region. "C" and "POSIX" name no language at all.
  const Case cases[] = {
      {"de_AT.UTF-8", "de", "AT"},
      {"en-GB", "en", "GB"},
      {"pt_br", "pt", "BR"},
      {"sr_RS@latin", "sr", "RS"},
      {"fr", "fr", ""},
      {"es_419.UTF-8", "es", ""},
      {"C.UTF-8", "", ""},
      {"POSIX", "", ""},
      {"", "", ""},
      {"zh_Hant_TW", "zh", ""},
      {"ja_JP.eucJP", "ja", "JP"},
  };
  for (const Case& c : cases) {
    LocaleParts parts = ParseLocaleName(c.name);
    EXPECT_EQ(parts.language, c.language) << c.name;
    EXPECT_EQ(parts.region, c.region) << c.name;
  }
}

// Sets (or, with none, unsets) an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // Copies the old value before changing it, because the pointer from getenv may not survive
    // setenv.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  // Locals are destroyed in reverse order, so each object puts back what it found; a variable that
  // was absent is removed again.
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Locale, TheEnvironmentIsReadInTheLibrarysOrder) {
  // Clears the three variables first, so the locale of the machine running the test cannot leak
  // in.
  EnvVar all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt),
      lang("LANG", std::nullopt);
  EXPECT_EQ(UserLocale::NameFromEnvironment(), "C");
  {
    EnvVar l("LANG", "en_US.UTF-8");
    EXPECT_EQ(UserLocale::NameFromEnvironment(), "en_US.UTF-8");
    EnvVar m("LC_MESSAGES", "de_AT.UTF-8");
    EXPECT_EQ(UserLocale::NameFromEnvironment(), "de_AT.UTF-8");
    {
      EnvVar a("LC_ALL", "fr_CA.UTF-8");
      EXPECT_EQ(UserLocale::NameFromEnvironment(), "fr_CA.UTF-8");
    }
    // LC_ALL went back to unset with the block above; set but empty, it still lets LC_MESSAGES
    // decide.
    EnvVar empty("LC_ALL", "");
    EXPECT_EQ(UserLocale::NameFromEnvironment(), "de_AT.UTF-8") << "an empty value counts as unset";

    RuntimeOptions o;
    o.clock = std::make_shared<ManualClock>();
    o.readBuildList = false;
    Runtime rt(std::move(o));
    UserLocale& locale = rt.Service<UserLocale>();
    EXPECT_EQ(locale.Region(), "AT");
    locale.SetName("ja_JP.UTF-8");
    EXPECT_EQ(locale.Language(), "ja");
    EXPECT_EQ(locale.Region(), "JP");
  }
}

TEST(Regions, CodesNameTheirRegionsInEnglish) {
  EXPECT_EQ(RegionEnglishName("AT"), "Austria");
  EXPECT_EQ(RegionEnglishName("at"), "Austria");
  EXPECT_EQ(RegionEnglishName("US"), "United States");
  EXPECT_EQ(RegionEnglishName("RE"), "R\xC3\xA9union");
  EXPECT_EQ(RegionEnglishName("CI"), "C\xC3\xB4te d\xE2\x80\x99Ivoire");
  for (const char* unknown : {"", "ZZ", "AUT", "A", "419", "a1"})
    EXPECT_EQ(RegionEnglishName(unknown), "") << unknown;

  // The lookup relies on the table's order; every culture's region is in it.
  for (size_t i = 1; i < RegionCount(); ++i)
    EXPECT_LT(RegionCodeAt(i - 1), RegionCodeAt(i)) << RegionCodeAt(i);
  std::set<std::string_view> cultures;
  for (std::string_view culture : SpecificCultureNames()) {
    EXPECT_TRUE(cultures.insert(culture).second) << culture << " is listed twice";
    // Chains both lookups: "de-AT" gives "AT", which gives "Austria".
    EXPECT_NE(RegionEnglishName(CultureRegion(culture)), "") << culture;
  }
  EXPECT_EQ(CultureRegion("de-AT"), "AT");
  EXPECT_EQ(CultureRegion("de"), "");

  EXPECT_EQ(RegionDateOrder("US"), DateOrder::MonthDayYear);
  EXPECT_EQ(RegionDateOrder("ph"), DateOrder::MonthDayYear);
  EXPECT_EQ(RegionDateOrder("DE"), DateOrder::DayMonthYear);
  EXPECT_EQ(RegionDateOrder(""), DateOrder::MonthDayYear) << "the invariant culture";
}

}  // namespace
}  // namespace engine
