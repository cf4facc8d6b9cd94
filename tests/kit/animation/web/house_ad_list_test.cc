// The house-ad list: parsing the downloaded text (malformed rows, unsafe links and
// names), the rotation over the not-installed apps, and the stored dates.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kit/animation/web/web_fixture.h"
#include "kit/services/house_ad_manager.h"

using namespace kit;

namespace web_test {
namespace {

// Expected store link for a row whose own link is empty or not http(s): this prefix followed by
// the percent-encoded package.
constexpr const char* kPrefix = "https://play.google.com/store/apps/details?id=";

// Builds one entry row. The leading tab leaves column 0 empty, which sets an entry apart from
// section rows such as "boost". Then come package, link, iOS package, an empty column, video, name
// and button text, so Row("com.a.one", "One") gives package com.a.one in column 1 and One in
// column 6.
std::string Row(const std::string& package, const std::string& name,
                const std::string& video = "clip.mp4", const std::string& link = "") {
  return "\t" + package + "\t" + link + "\tios." + package + "\t\t" + video + "\t" + name +
         "\tPlay " + name + "\n";
}

std::vector<std::string> Names(const std::vector<HouseAdNativeData>& list) {
  std::vector<std::string> names;
  for (const HouseAdNativeData& d : list) names.push_back(d.gameName);
  return names;
}

class HouseAdListTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    // Has to come first: Device() dereferences the runtime that StartRun creates, and the entity
    // below is created in it.
    StartRun("");
    // The query looks into `installed` at each call, so a test changes what is installed by
    // assigning the set. Its entries must be whole package names, such as "com.maker.A".
    Device().SetAppQuery([this](std::string_view p) { return installed.count(std::string(p)); });
    engine::Entity* e = engine::Entity::Create("HouseAd");
    manager = e->AddComponent<HouseAdManager>();
  }
  // The boost list (first) and the normal list, each entry a not-installed app.
  void Load(const std::vector<std::string>& boost, const std::vector<std::string>& normal) {
    // The space before "boost" is accepted too; other tests write the row without it. Either way
    // the first two rows give no entries.
    std::string text = "folder\thttps://cdn.example.org/videos\n boost\n";
    for (const std::string& b : boost) text += Row("com.maker." + b, b);
    text += "normal\n";
    for (const std::string& n : normal) text += Row("com.maker." + n, n);
    HouseAdManager::LoadNativeDatas(text);
  }
  // Plays one showing and answers the name picked. The count is raised after the load, so the
  // first call on a fresh count sees 0 and the fourth sees 3, which is when the rotation moves on.
  std::string Show() {
    std::string link, name, contents;
    bool load = true;
    HouseAdManager::LoadNativeData(nullptr, nullptr, link, name, contents, load);
    HouseAdManager::SetNativeShowNum(HouseAdManager::NativeShowNum() + 1);
    return name;
  }

  std::set<std::string> installed;
  HouseAdManager* manager = nullptr;
};

TEST_F(HouseAdListTest, MalformedTextsGiveWhatTheirWholeRowsSay) {
  struct Case {
    const char* name;
    std::string text;
    std::string folder;
    std::vector<std::string> boost;
    std::vector<std::string> normal;
  };
  const std::string full = Row("com.a.one", "One") + Row("com.a.two", "Two");
  // The CR LF case has no "normal" row: the blank row alone ends the boost section, so Two lands
  // in the normal list. Rows that stop early still become entries, with empty names for the
  // missing column. A sign-in page served in place of the list has no tab in row 0 and so yields
  // neither folder nor entries, while "two rows" shows that the last row needs no line end.
  const Case cases[] = {
      {"both sections",
       "f\thttps://v.example.org\nboost\n" + full + "normal\n" + Row("com.a.three", "Three"),
       "https://v.example.org",
       {"One", "Two"},
       {"Three"}},
      {"CR LF rows",
       "f\thttps://v.example.org\r\nboost\r\n\tcom.a.one\t\t\t\t\tOne\t\r\n\r\n" +
           std::string("\tcom.a.two\t\t\t\t\tTwo\tx\r\n"),
       "https://v.example.org",
       {"One"},
       {"Two"}},
      {"no section end", "f\thttps://v\nboost\n" + full, "https://v", {"One", "Two"}, {}},
      {"short rows",
       "f\thttps://v\nboost\n\tcom.a.one\n\tcom.a.two\thttps://s/2\n\n",
       "https://v",
       {"", ""},
       {}},
      {"row 0 without a tab", "<!DOCTYPE html>\n<html>\n<body>sign in</body>\n", "", {}, {}},
      {"two rows", "f\thttps://v\nboost", "https://v", {}, {}},
      {"empty", "", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseAdManager::LoadNativeDatas(c.text);
    EXPECT_EQ(HouseAdManager::NativeVideoFolderUrl(), c.folder);
    EXPECT_EQ(Names(HouseAdManager::NativeBoostDatas()), c.boost);
    EXPECT_EQ(Names(HouseAdManager::NativeNormalDatas()), c.normal);
    // No package is marked installed here, so a list has something to show exactly when it is not
    // empty.
    EXPECT_EQ(HouseAdManager::HaveToShowNativeBoost(), !c.boost.empty());
    EXPECT_EQ(HouseAdManager::HaveToShowNativeNormal(), !c.normal.empty());
  }
  // A second parse replaces the lists instead of adding to them.
  HouseAdManager::LoadNativeDatas(cases[0].text);
  HouseAdManager::LoadNativeDatas(cases[0].text);
  EXPECT_EQ(HouseAdManager::NativeBoostDatas().size(), 2u);
  EXPECT_EQ(HouseAdManager::NativeNormalDatas().size(), 1u);
}

TEST_F(HouseAdListTest, OnlyTheFirstRowsUpToTheBoundAreReadOfAHugeList) {
  const size_t bound = HouseAdManager::kMaxListRows;
  struct Case {
    size_t boostRows;
    size_t normalRows;
    size_t boost, normal, read;
    bool warns;
  };
  // The folder and "boost" rows count against the bound, leaving bound - 2 entries. With bound - 3
  // entries, the empty row after the final LF brings the total to exactly the bound, so nothing is
  // cut and no warning is due. In the third case 2 + 10 + 1 ("normal") = 13 rows go before the
  // normal entries. The last reads 2 + 3 + 1 + 2 + 1 = 9 rows, stopping at "end".
  const Case cases[] = {
      {100000, 0, bound - 2, 0, bound, true},
      {bound - 3, 0, bound - 3, 0, bound, false},  // the empty row after the last LF ends it
      {10, 100000, 10, bound - 13, bound, true},
      {3, 2, 3, 2, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.boostRows) + " + " + std::to_string(c.normalRows));
    std::string text = "folder\thttps://cdn.example.org/videos\nboost\n";
    for (size_t i = 0; i < c.boostRows; ++i) text += Row("b" + std::to_string(i), "B");
    if (c.normalRows > 0) text += "normal\n";
    for (size_t i = 0; i < c.normalRows; ++i) text += Row("n" + std::to_string(i), "N");
    if (c.normalRows > 0) text += "end\n";
    // Without this, a warning from an earlier case would satisfy or spoil the check for this one.
    log->Clear();
    HouseAdManager::LoadNativeDatas(text);
    EXPECT_EQ(HouseAdManager::NativeBoostDatas().size(), c.boost);
    EXPECT_EQ(HouseAdManager::NativeNormalDatas().size(), c.normal);
    EXPECT_EQ(HouseAdManager::LastRowsRead(), c.read);
    EXPECT_EQ(log->Contains("rows; the rest are ignored"), c.warns);
  }
}

TEST_F(HouseAdListTest, GameNamesLoseControlCharactersAndAreCutToTheirBound) {
  const size_t bound = HouseAdManager::kMaxGameNameChars;
  // The explicit length 3 keeps the NUL inside the string instead of ending it there. Removing the
  // escape character leaves its printable tail "[31m", and a UTF-8 lead byte with nothing after it
  // becomes the replacement character U+FFFD. The bound counts characters, not bytes: a name of
  // exactly that length stays whole, while a longer one keeps bound - 1 characters plus a
  // three-byte ellipsis.
  const std::pair<std::string, std::string> cases[] = {
      {"Roll Ball", "Roll Ball"},
      {std::string("A\0B", 3), "AB"},
      {"A\x1b[31mB\x7f", "A[31mB"},
      {"Caf\xC3", "Caf\xEF\xBF\xBD"},
      {"\xE5\xB0\x84\xE6\x89\x8B", "\xE5\xB0\x84\xE6\x89\x8B"},
      {std::string(bound, 'x'), std::string(bound, 'x')},
      {std::string(5000, 'x'), std::string(bound - 1, 'x') + "\xE2\x80\xA6"},
  };
  for (const auto& [name, clean] : cases) EXPECT_EQ(HouseAdManager::CleanName(name), clean) << name;
}

TEST_F(HouseAdListTest, PackagesStoreLinksAndVideoNamesAreTakenOnlyInTheirSafeForm) {
  struct Case {
    const char* package;
    const char* link;
    const char* video;
    std::string storeLink;
    std::string videoUrl;
    std::string cacheName;
  };
  // A link is kept, in its own spelling, only if it starts with an http or https scheme in either
  // case; merely containing "http" is not enough, and the row falls back to the link built from
  // its package. A relative video name is appended to the folder with backslashes encoded, and a
  // full web address is used as it stands. The cache name is just the part after the last slash or
  // backslash, so "..\..\files\x.mp4" is cached as x.mp4, and a last part of ".." gives no name.
  const Case cases[] = {
      {"com.a.one", "https://store.example.org/one", "one.mp4", "https://store.example.org/one",
       "https://cdn.example.org/videos/one.mp4", "one.mp4"},
      {"two", "", "two.mp4", std::string(kPrefix) + "com.tolvane.two",
       "https://cdn.example.org/videos/two.mp4", "two.mp4"},
      {"com.a.three", "HTTPS://Store.example.org/3", "https://other.example.org/v/three.mp4",
       "HTTPS://Store.example.org/3", "https://other.example.org/v/three.mp4", "three.mp4"},
      {"com.a.deep", "someapp://pay?to=http", "../shared_prefs/settings.xml",
       std::string(kPrefix) + "com.a.deep",
       "https://cdn.example.org/videos/../shared_prefs/settings.xml", "settings.xml"},
      {"com.a.intent", "intent:#Intent;S.url=http;end", "..\\..\\files\\x.mp4",
       std::string(kPrefix) + "com.a.intent",
       "https://cdn.example.org/videos/..%5C..%5Cfiles%5Cx.mp4", "x.mp4"},
      {"com.a.js", "javascript:alert('http')", "https://cdn.example.org/videos/..",
       std::string(kPrefix) + "com.a.js", "https://cdn.example.org/videos/..", ""},
      {"com.a.file", "file:///data/http", "file:///data/app/settings?http",
       std::string(kPrefix) + "com.a.file", "", ""},
      {"com.a&b=c d", "", "", std::string(kPrefix) + "com.a%26b%3dc%20d", "", ""},
  };
  std::string text = "f\thttps://cdn.example.org/videos\nboost\n";
  for (const Case& c : cases)
    text += std::string("\t") + c.package + "\t" + c.link + "\t\t\t" + c.video + "\tG\t\n";
  HouseAdManager::LoadNativeDatas(text);
  const auto& list = HouseAdManager::NativeBoostDatas();
  // Stops the test on a mismatch, since the loop indexes the list and the cases in step. It also
  // shows that a row with an unusable link or video still becomes an entry.
  ASSERT_EQ(list.size(), std::size(cases));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(cases[i].package);
    EXPECT_EQ(list[i].androidStoreLink, cases[i].storeLink);
    EXPECT_EQ(HouseAdManager::VideoUrl(list[i]), cases[i].videoUrl);
    EXPECT_EQ(HouseAdManager::VideoCacheName(list[i]), cases[i].cacheName);
  }
  // The completed package name is stored in the entry itself, not only used in its store link.
  EXPECT_EQ(list[1].androidPackageName, "com.tolvane.two");

  // A video folder that is no web address fetches no video by name.
  HouseAdManager::LoadNativeDatas("f\tfile:///data/data\nboost\n" + Row("com.a.one", "One"));
  // The row names clip.mp4, which would otherwise be appended to the folder address.
  EXPECT_EQ(HouseAdManager::VideoUrl(HouseAdManager::NativeBoostDatas()[0]), "");
}

TEST_F(HouseAdListTest, AnEntryShowsThreeTimesOrSixOnceClickedThenTheNextNotInstalledOne) {
  Load({}, {"A", "B", "C"});
  // Braced initialisers are evaluated left to right, so the Show() calls run in the order written;
  // as function arguments they would have no fixed order.
  EXPECT_EQ((std::vector<std::string>{Show(), Show(), Show(), Show()}),
            (std::vector<std::string>{"A", "A", "A", "B"}));
  HouseAdManager::SetNativeClicked(true);
  // B was already shown once by the fourth call above, so five more showings make its six. Moving
  // on to C then clears the clicked flag.
  EXPECT_EQ((std::vector<std::string>{Show(), Show(), Show(), Show(), Show(), Show()}),
            (std::vector<std::string>{"B", "B", "B", "B", "B", "C"}));
  EXPECT_FALSE(HouseAdManager::NativeClicked());

  // Installed apps are passed over; once every one is, the rotation stays put.
  installed = {"com.maker.A"};
  Load({}, {"A", "B", "C"});
  // C has had one showing, so these two bring it to three. The next call wraps round to the start,
  // passes the installed A and lands on B.
  Show(), Show();
  EXPECT_EQ(Show(), "B");
  installed = {"com.maker.A", "com.maker.B", "com.maker.C"};
  Load({}, {"A", "B", "C"});
  EXPECT_FALSE(HouseAdManager::HaveToShowNativeNormal());
  HouseAdManager::SetNativeIndex(1);
  // 5 is past the limit of 3, so the rotation would move on if there were an app left to move to.
  HouseAdManager::SetNativeShowNum(5);
  EXPECT_EQ(Show(), "B");
  EXPECT_EQ(HouseAdManager::NativeIndex(), 1);
}

TEST_F(HouseAdListTest, BoostAppsComeFirstWhileAnyIsNotInstalled) {
  Load({"X", "Y"}, {"A"});
  EXPECT_EQ(Show(), "X");
  installed = {"com.maker.X", "com.maker.Y"};
  Load({"X", "Y"}, {"A", "B"});
  EXPECT_FALSE(HouseAdManager::HaveToShowNativeBoost());
  EXPECT_EQ(Show(), "A");
  installed = {"com.maker.X"};
  Load({"X", "Y"}, {"A"});
  EXPECT_TRUE(HouseAdManager::HaveToShowNativeBoost());
  // Marks the turn of X as used up, so the next showing looks for a boost app that is not
  // installed and finds Y.
  HouseAdManager::SetNativeShowNum(3);
  EXPECT_EQ(Show(), "Y");
}

TEST_F(HouseAdListTest, AStoredIndexOutsideTheListAndAnEmptyListAreHarmless) {
  Load({}, {"A", "B"});
  for (int stored : {7, -3}) {
    SCOPED_TRACE(stored);
    // Both values read as index 0, not as a remainder: 7 % 2 would be 1 and show B.
    HouseAdManager::SetNativeIndex(stored);
    HouseAdManager::SetNativeShowNum(0);
    EXPECT_EQ(Show(), "A");
  }
  HouseAdManager::SetNativeIndex(5);
  HouseAdManager::SetNativeShowNum(3);
  // Index 5 is first taken as 0, and the used-up count then moves it to 1. Taking 5 % 2 = 1 and
  // moving on would have wrapped round to A.
  EXPECT_EQ(Show(), "B");
  EXPECT_EQ(HouseAdManager::NativeIndex(), 1);

  // Fills the boost list so that the next load, which has no entries, must empty it again; only
  // then are both lists empty.
  HouseAdManager::LoadNativeDatas("f\thttps://v\nboost\n" + Row("com.maker.A", "A"));
  ASSERT_TRUE(HouseAdManager::NativeNormalDatas().empty());
  HouseAdManager::LoadNativeDatas("f\thttps://v\nboost\n");
  std::string link = "kept", name = "kept", contents = "kept";
  bool load = true;
  // With nothing to pick, the call answers 0 and leaves the caller's name and load flag as they
  // were.
  EXPECT_EQ(HouseAdManager::LoadNativeData(nullptr, nullptr, link, name, contents, load), 0);
  EXPECT_EQ(name, "kept");
  EXPECT_TRUE(load);
}

TEST_F(HouseAdListTest, StoredDatesDefaultToTheReleaseAndCorruptPartsReadAsTheEarliest) {
  EXPECT_EQ(HouseAdManager::LastUpdateHouseAdNative(), engine::FromLocal({2026, 12, 1, 0, 0, 0}));
  EXPECT_EQ(HouseAdManager::LastUpdateHouseAdPopup(), engine::FromLocal({2026, 12, 1, 0, 0, 0}));
  const engine::TimePoint date = engine::FromLocal({2027, 3, 4, 15, 0, 0});
  HouseAdManager::UpdateLastHouseAdNativeDate(date);
  EXPECT_EQ(HouseAdManager::LastUpdateHouseAdNative(), date);
  EXPECT_EQ(rt->Settings().GetInt("HouseAdNativeHour"), 15);
  // Each value lies just outside its range: months end at 12, hours at 23, and days begin at 1.
  for (auto [key, value] : {std::pair{"HouseAdNativeMonth", 13}, std::pair{"HouseAdNativeHour", 24},
                            std::pair{"HouseAdNativeDay", 0}}) {
    SCOPED_TRACE(key);
    // Writes a whole valid date again, so that only the part under test is corrupt in each round.
    HouseAdManager::UpdateLastHouseAdNativeDate(date);
    rt->Settings().SetInt(key, value);
    EXPECT_EQ(HouseAdManager::LastUpdateHouseAdNative(), engine::TimePoint::min());
  }
  EXPECT_TRUE(HouseAdManager::HouseAdPopupState());
  // A stored 2 reads as off, so the state is not a plain nonzero test.
  rt->Settings().SetInt("HouseAdPopupState", 2);
  EXPECT_FALSE(HouseAdManager::HouseAdPopupState());
}

}  // namespace
}  // namespace web_test
