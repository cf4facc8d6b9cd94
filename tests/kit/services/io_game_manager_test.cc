/*
 * Checks how IoGameManager draws player names and country names from its text lists and finds
 * flags in its atlas. Make brings up a manager over small lists, and the static draws then work on
 * them. The indices of used names are stored as comma-separated text that outlasts the manager, so
 * a later one skips names already given. Shares are measured over thousands of draws from a seeded
 * generator, and the last test checks the app's real lists and flags against each other.
 */
#include "kit/services/io_game_manager.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "kit/services/device_manager.h"
#include "kit/services/register_names_ads.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/device/regions.h"
#include "platform/render/texture.h"
#include "support/probe.h"

using namespace kit;

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The number of UTF-8 characters of a text.
size_t Characters(const std::string& text) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so é, two bytes long, counts
  // once.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Recognises a made-up name by its form alone: "Player" and five more bytes. A test list must not
// hold a name of that form, or its draws would be counted as made up.
bool IsGenerated(const std::string& name) {
  return name.size() == 11 && name.rfind("Player", 0) == 0;
}

struct Lists {
  std::string countries, high, make, generated;
};

class Names : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    RegisterNamesAndAdsComponents(rt->Types());
    // A fixed seed makes the measured shares repeat from run to run.
    Random::Shared().Seed(1234);
  }

  std::shared_ptr<TextAsset> Text(const std::string& text) {
    auto asset =
        std::make_shared<TextAsset>("list", std::vector<uint8_t>(text.begin(), text.end()));
    // The manager's fields take raw pointers, so the fixture holds the assets for the whole test,
    // past managers that are destroyed on the way.
    assets_.push_back(asset);
    return asset;
  }

  // A registered manager over the given list texts (a null text: no asset).
  IoGameManager* Make(const Lists& lists, std::shared_ptr<SpriteAtlas> atlas = nullptr) {
    Entity* e = Entity::Create("Names");
    // Registration reads the lists when the entity becomes active, so the fields are filled before
    // that.
    e->SetActive(false);
    auto* m = e->AddComponent<IoGameManager>();
    m->CountryNamesFile = Text(lists.countries).get();
    m->CountryNamesHighFile = Text(lists.high).get();
    m->EnglishNamesMakeFile = Text(lists.make).get();
    m->EnglishNamesGeneratedFile = Text(lists.generated).get();
    if (atlas) {
      assets_.push_back(atlas);
      m->flagAtlas = atlas.get();
    }
    e->SetActive(true);
    return m;
  }

  std::vector<std::shared_ptr<Object>> assets_;
  LogCapture quiet_;  // most managers here have no flag atlas, and say so
};

TEST_F(Names, RegistrationReadsTheListFormatsAndASecondManagerStandsDown) {
  // Country lists keep blank rows, and a final line break leaves an empty last entry. Name lists
  // take the text before the first tab, so "Ann\tf" gives "Ann"; the row "\tz" has an empty first
  // field and ends the list before "Cid".
  IoGameManager* m = Make({"Chad\r\n\r\nPeru", "Peru\n", "Ann\tf\r\nBob\r\n\tz\r\nCid", "Dee\n"});
  ASSERT_EQ(IoGameManager::Instance(), m);
  EXPECT_THAT(IoGameManager::CountryNames(), ElementsAre("Chad", "", "Peru"));
  EXPECT_THAT(IoGameManager::CountryNamesHigh(), ElementsAre("Peru", ""));
  EXPECT_THAT(IoGameManager::EnglishNamesMake(), ElementsAre("Ann", "Bob"))
      << "names stop at the first row whose first field is empty";
  EXPECT_THAT(IoGameManager::EnglishNamesGenerated(), ElementsAre("Dee"));

  IoGameManager* second = Make({"X", "X", "Y", "Z"});
  EXPECT_FALSE(second->GetEntity().IsActiveSelf());
  EXPECT_EQ(IoGameManager::Instance(), m);
  EXPECT_THAT(IoGameManager::CountryNames(), ElementsAre("Chad", "", "Peru"));
}

// Three hand-made names, 0 and 2 used in an earlier run: 1 comes first, and the
// pick after it starts the list over with the stored text cleared.
TEST_F(Names, UsedIndicesCarryOverAndAUsedUpListStartsOver) {
  // Stored before the manager exists, as an earlier run would have left it.
  IoGameManager::SetUsedNameMake("0,2");
  Make({"A", "", "Ann\nBob\nCid", ""});
  EXPECT_THAT(IoGameManager::UnusedNameMake(), ElementsAre(1));

  // With no generated names every listed name is a hand-made one.
  auto nextListed = [] {
    // About half of the draws are listed names, so 400 tries practically always meet one; the
    // empty text after the loop makes the comparison fail instead of looping forever.
    for (int i = 0; i < 400; ++i)
      if (std::string name = IoGameManager::GetRandomName(); !IsGenerated(name)) return name;
    return std::string();
  };
  // Only the first three letters are compared because digits may follow the name.
  EXPECT_EQ(nextListed().substr(0, 3), "Bob");
  EXPECT_EQ(IoGameManager::UsedNameMake(), "0,2,1");
  // The next use finds the list used up: every index again, the stored text emptied.
  EXPECT_THAT(IoGameManager::UnusedNameMake(), ElementsAre(0, 1, 2));
  EXPECT_EQ(IoGameManager::UsedNameMake(), "");

  // Any of the three names can come now, so the checks below work from the index that was stored.
  // It is one character long, as the indices run from 0 to 2.
  const std::string name = nextListed();
  const std::string used = IoGameManager::UsedNameMake();
  ASSERT_EQ(used.size(), 1u);
  const int second = used[0] - '0';
  EXPECT_EQ(name.substr(0, 3), (std::vector<std::string>{"Ann", "Bob", "Cid"}[second]));
  const std::vector<int> left = IoGameManager::UnusedNameMake();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(std::count(left.begin(), left.end(), second), 0);

  // Marking an index directly has the same effect as a draw: it is appended to the stored text and
  // leaves the unused list.
  IoGameManager::AddUsedNameMake(left[0]);
  EXPECT_EQ(IoGameManager::UsedNameMake(), used + "," + std::to_string(left[0]));
  EXPECT_THAT(IoGameManager::UnusedNameMake(), ElementsAre(left[1]));
}

TEST_F(Names, DamagedStoredIndicesLoseOnlyTheirBadPieces) {
  struct Case {
    const char* stored;
    std::vector<int> unused;
  };
  // In the second row only 1 and 0 count. The empty piece, the letter, 99 and -3 outside a list of
  // three, and a number one above the largest 32-bit int are skipped, which leaves index 2. A
  // repeated index is removed once, and spaces around a number do no harm.
  const Case cases[] = {
      {"", {0, 1, 2}},
      {"1,,x,99,-3,2147483648,0", {2}},
      {"1,1", {0, 2}},
      {" 2 ,", {0, 1}},
  };
  for (const Case& c : cases) {
    IoGameManager::SetUsedNameGenerated(c.stored);
    IoGameManager* m = Make({"A", "", "", "Ann\nBob\nCid"});
    EXPECT_EQ(IoGameManager::UnusedNameGenerated(), c.unused) << '"' << c.stored << '"';
    // Each stored text needs a manager that reads it afresh, and a second one would stand down
    // beside the first.
    rt->Destroy(&m->GetEntity());
    rt->Step();
  }
}

TEST_F(Names, MadeUpNamesArePlayerAndFiveLettersOrDigits) {
  int letters = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string name = IoGameManager::GenerateRandomName();
    ASSERT_TRUE(IsGenerated(name)) << name;
    for (char c : name.substr(6)) {
      ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << name;
      // In ASCII the digits come before the letters, so this adds one for a letter and nothing for
      // a digit.
      letters += c >= 'a';
    }
  }
  // 400 names with five characters each make 2000. Half are letters, so the kind is drawn first;
  // an even draw over all 36 characters would give about 0.72.
  EXPECT_NEAR(letters / 2000.0, 0.5, 0.05);
}

// Half made up, a tenth hand-made, the rest generated; of the listed names a
// tenth get "_" and two digits, three tenths four digits.
TEST_F(Names, NamesComeFromTheListsInTheirSharesWithDigitsNowAndThen) {
  // One name in each list, told apart by its first two letters: "Al" is hand-made and "Bo"
  // generated. Each list is used up by a single draw, so the shares must also hold while the lists
  // keep starting over.
  Make({"A", "", "Al", "Bo"});
  std::map<std::string, int> source, decoration;
  const int n = 6000;
  for (int i = 0; i < n; ++i) {
    const std::string name = IoGameManager::GetRandomName();
    if (IsGenerated(name)) {
      ++source["made up"];
      continue;
    }
    ++source[name.substr(0, 2)];
    // What follows the two letters is the decoration: nothing, three characters as in "Al_07", or
    // four as in "Bo1234".
    const std::string tail = name.substr(2);
    if (tail.empty())
      ++decoration["none"];
    else if (tail.size() == 3 && tail[0] == '_' && isdigit(tail[1]) && isdigit(tail[2]))
      ++decoration["_dd"];
    else if (tail.size() == 4 && tail.find_first_not_of("0123456789") == std::string::npos)
      ++decoration["dddd"];
    else
      ADD_FAILURE() << name;
  }
  EXPECT_EQ(source.size(), 3u);
  EXPECT_NEAR(source["made up"] / double(n), 0.5, 0.03);
  EXPECT_NEAR(source["Al"] / double(n), 0.1, 0.02);
  EXPECT_NEAR(source["Bo"] / double(n), 0.4, 0.03);
  // Decorations are measured against the listed names only, about 3000 of the 6000 draws, since
  // made-up names get none.
  const double listed = source["Al"] + source["Bo"];
  EXPECT_NEAR(decoration["_dd"] / listed, 0.1, 0.02);
  EXPECT_NEAR(decoration["dddd"] / listed, 0.3, 0.03);
  EXPECT_NEAR(decoration["none"] / listed, 0.6, 0.03);
}

TEST_F(Names, ALongNameIsCutToElevenCharactersNeverInsideOne) {
  // Both names have ten characters, which leaves room for one more, but the second takes twelve
  // bytes. A cut that counted bytes would damage it even without a decoration.
  Make({"A", "", "Maximilian\nÉmilie-Zoë", ""});
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = IoGameManager::GetRandomName();
    if (IsGenerated(name)) continue;
    EXPECT_LE(Characters(name), 11u) << name;
    EXPECT_TRUE(name.rfind("Maximilian", 0) == 0 || name.rfind("Émilie-Zoë", 0) == 0) << name;
    // A decorated "Maximilian" is entered with its first 11 bytes, which here are 11 characters;
    // other names go in whole, because cutting bytes could split an accented letter.
    seen.insert(name.size() > 10 && name.rfind("Maximilian", 0) == 0 ? name.substr(0, 11) : name);
  }
  EXPECT_TRUE(seen.contains("Maximilian_")) << "'_' and two digits, cut";
  bool digitCut = false;
  // Only "Maximilian" with a digit can be 11 bytes long and end in one: "Maximilian1234" becomes
  // "Maximilian1". The accented name already has more bytes.
  for (const std::string& s : seen) digitCut |= s.size() == 11 && isdigit(s.back());
  EXPECT_TRUE(digitCut) << "four digits cut to one";
}

TEST_F(Names, AboutAThirdOfTheCountriesAreTheDevicesWhateverItsText) {
  // A country on no list, an empty text, and a country that is also on the frequent list.
  for (const char* device : {"Xland", "", "Peru"}) {
    DeviceManager::SetCountryName(device);
    // Chad and Peru are the frequent countries, drawn six times in ten. The remaining tenth comes
    // from the other three.
    IoGameManager* m = Make({"Chad\nPeru\nFiji\nOman\nMali", "Chad\nPeru", "", ""});
    std::map<std::string, int> seen;
    const int n = 5000;
    int deviceCount = 0, high = 0, other = 0;
    for (int i = 0; i < n; ++i) {
      const std::string c = IoGameManager::GetRandomCountryName();
      // Compared first, so with "Peru" as the device country the draws from the frequent list are
      // counted here too.
      if (c == device)
        ++deviceCount;
      else if (c == "Chad" || c == "Peru")
        ++high;
      else if (c == "Fiji" || c == "Oman" || c == "Mali")
        ++other;
      else
        ADD_FAILURE() << c;
    }
    if (std::string(device) == "Peru") {
      // Peru is also a frequent country: a third plus half of six tenths.
      EXPECT_NEAR(deviceCount / double(n), 0.6, 0.03) << device;
    } else {
      EXPECT_NEAR(deviceCount / double(n), 0.3, 0.03) << device;
      EXPECT_NEAR(high / double(n), 0.6, 0.03) << device;
    }
    EXPECT_NEAR(other / double(n), 0.1, 0.02) << device;
    rt->Destroy(&m->GetEntity());
    rt->Step();
  }
}

// Lists that leave a draw nothing to return fall back instead of hanging or
// reading past their end.
TEST_F(Names, DrawsWithNothingToDrawFallBack) {
  DeviceManager::SetCountryName("Xland");
  {
    // Both countries are frequent, so the tenth of the draws meant for the others has no candidate
    // and must still return a known name.
    IoGameManager* m = Make({"Chad\nPeru", "Peru\nChad", "", ""});
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) seen.insert(IoGameManager::GetRandomCountryName());
    EXPECT_EQ(seen, (std::set<std::string>{"Chad", "Peru", "Xland"}));
    // Both name lists are empty, so the half that would use them turns to made-up names as well.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(IsGenerated(IoGameManager::GetRandomName()));
    EXPECT_THAT(IoGameManager::UnusedNameMake(), IsEmpty());
    rt->Destroy(&m->GetEntity());
    rt->Step();
  }
  {
    // Here the frequent list has nothing to offer; its draws must give another country and never
    // an empty text.
    IoGameManager* m = Make({"Chad\nFiji", "", "", ""});
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) seen.insert(IoGameManager::GetRandomCountryName());
    EXPECT_EQ(seen, (std::set<std::string>{"Chad", "Fiji", "Xland"})) << "no frequent list";
    rt->Destroy(&m->GetEntity());
    rt->Step();
  }
  // No list assets at all: a warning each, then the device country and made-up names.
  LogCapture log;
  Entity* e = Entity::Create("Bare");
  // The entity is already active, so the component registers inside this call with its list fields
  // still unset.
  e->AddComponent<IoGameManager>();
  EXPECT_TRUE(log.Contains("no country_names text asset", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("no english_names_generated text asset", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("no flag atlas", LogLevel::Warning));
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(IoGameManager::GetRandomCountryName(), "Xland");
    ASSERT_TRUE(IsGenerated(IoGameManager::GetRandomName()));
  }
  EXPECT_EQ(IoGameManager::GetCountryFlag("Chad"), nullptr) << "no flag atlas";
}

TEST_F(Names, FlagsAreFoundByNameAndTwoCountriesAlsoWithTheirDiacritics) {
  EXPECT_EQ(IoGameManager::GetCountryFlag("Chad"), nullptr) << "no manager";
  auto texture = Texture2D::Create(5, 1);
  // Each sprite is one pixel wide at its own x, so the x of a returned flag tells which entry was
  // found.
  auto atlas = std::make_shared<SpriteAtlas>(
      "Flags", texture,
      std::vector<SpriteAtlas::Entry>{{"Reunion", {0, 0, 1, 1}},
                                      {"Cote d\u2019Ivoire", {1, 0, 1, 1}},
                                      {"Curaçao", {2, 0, 1, 1}},
                                      {"Chad(Clone)", {3, 0, 1, 1}},
                                      {"Chad", {4, 0, 1, 1}}});
  IoGameManager* m = Make({"Chad", "", "", ""}, atlas);
  // All five sprites stay in the list, although the two for Chad share one name in the lookup.
  EXPECT_EQ(m->flags.size(), 5u);
  struct Case {
    const char* name;
    float x;  // -1: no flag
  };
  // "Réunión" finds the flag although its second accent is no part of the real name: every
  // diacritic is dropped before the comparison. The match for "Chad" at 4 rather than 3 shows that
  // the ending "(Clone)" does not count as part of a name.
  const Case cases[] = {
      {"Reunion", 0},
      {"Réunion", 0},
      {"Re\u0301union", 0},  // decomposed: e and a combining acute accent
      {"Réunión", 0},
      {"Côte d\u2019Ivoire", 1},
      {"Cote d\u2019Ivoire", 1},
      {"Côte d'Ivoire", -1},  // another apostrophe is another name
      {"reunion", -1},        // letter case still counts
      {"Curaçao", 2},
      {"Curacao", -1},  // only the two are looked up without their diacritics
      {"Chad", 4},      // a later sprite of one name replaces the earlier
      {"Atlantis", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    auto flag = IoGameManager::GetCountryFlag(c.name);
    if (c.x < 0) {
      EXPECT_EQ(flag, nullptr) << c.name;
    } else {
      ASSERT_NE(flag, nullptr) << c.name;
      EXPECT_EQ(flag->GetRect().x, c.x) << c.name;
    }
  }
}

// The app's own lists and flags: every frequent country is a country and has a
// flag, some country is not frequent, and every region the device can report is
// a country whose flag, when drawn, is found under its name.
TEST(NamesContent, TheShippedListsAndFlagsFitTogether) {
  // Builds its own runtime instead of using the fixture and leaves the content directory at its
  // default, because the real lists are wanted here.
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(0.1);
  Runtime rt(std::move(o));
  RegisterEngineComponents(rt);
  RegisterNamesAndAdsComponents(rt.Types());
  LogCapture log;
  Entity* e = Entity::Create("Names");
  e->SetActive(false);
  auto* m = e->AddComponent<IoGameManager>();
  auto text = [&](std::string_view name) {
    return rt.GetResources().Load<TextAsset>("Data/" + std::string(name));
  };
  // These local pointers own the assets; the manager gets only raw pointers, so they must stay in
  // scope until the last check.
  auto countries = text(IoGameManager::CountryNamesFileName);
  auto high = text(IoGameManager::CountryNamesHighFileName);
  auto make = text(IoGameManager::EnglishNamesMakeFileName);
  auto generated = text(IoGameManager::EnglishNamesGeneratedFileName);
  auto atlas = rt.GetResources().Load<SpriteAtlas>("Atlases/Flags");
  ASSERT_TRUE(countries && high && make && generated && atlas);
  m->CountryNamesFile = countries.get();
  m->CountryNamesHighFile = high.get();
  m->EnglishNamesMakeFile = make.get();
  m->EnglishNamesGeneratedFile = generated.get();
  m->flagAtlas = atlas.get();
  e->SetActive(true);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

  EXPECT_GE(IoGameManager::EnglishNamesMake().size(), 50u);
  EXPECT_GE(IoGameManager::EnglishNamesGenerated().size(), 100u);
  // Within 11 characters a name without a decoration is never cut.
  for (const auto* names :
       {&IoGameManager::EnglishNamesMake(), &IoGameManager::EnglishNamesGenerated()})
    for (const std::string& name : *names) EXPECT_LE(Characters(name), 11u) << name;
  const auto& all = IoGameManager::CountryNames();
  const std::set<std::string> countrySet(all.begin(), all.end());
  // A duplicate makes the set smaller than the list, and so do two blank rows. A single blank row
  // would not, so it is checked on its own.
  EXPECT_EQ(countrySet.size(), all.size()) << "each country once, no empty row";
  EXPECT_FALSE(countrySet.contains(""));
  ASSERT_GE(IoGameManager::CountryNamesHigh().size(), 20u);
  for (const std::string& c : IoGameManager::CountryNamesHigh()) {
    EXPECT_TRUE(countrySet.contains(c)) << c;
    EXPECT_NE(IoGameManager::GetCountryFlag(c), nullptr) << c;
  }
  // Guarantees a country outside the frequent list, so that the draw for the other countries has
  // something to return.
  EXPECT_GT(all.size(), IoGameManager::CountryNamesHigh().size());
  for (size_t i = 0; i < RegionCount(); ++i) {
    const std::string name(RegionEnglishName(RegionCodeAt(i)));
    EXPECT_TRUE(countrySet.contains(name)) << name;
  }
  for (const char* c : {"Réunion", "Côte d\u2019Ivoire"})
    EXPECT_NE(IoGameManager::GetCountryFlag(c), nullptr) << c;
  for (const auto& flag : m->flags) {
    // Drops the last seven characters, the length of "(Clone)". On a shorter name the unsigned
    // subtraction would wrap around and keep the whole name.
    const std::string name = flag->GetName().substr(0, flag->GetName().size() - 7);
    // The reverse check: a sprite must belong to a listed country. The two exceptions are drawn
    // without the diacritics that the country list uses.
    EXPECT_TRUE(countrySet.contains(name) || name == "Reunion" || name == "Cote d\u2019Ivoire")
        << name;
  }
}

}  // namespace
}  // namespace engine::test
