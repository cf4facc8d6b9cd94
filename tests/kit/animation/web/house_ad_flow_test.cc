// Cross-promotion end to end inside one world: the house-ad manager and the panel
// against a real local server that serves the version file, the list and the
// videos, with one fault at a time. For each: how often the server is asked, what
// the cache holds afterwards, and whether the player sees the panel.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kit/animation/web/web_fixture.h"
#include "kit/services/house_ad_manager.h"
#include "kit/ui/house_ad_native.h"
#include "platform/core/transform.h"
#include "platform/scene/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/video/video_player.h"

using namespace kit;

namespace web_test {
namespace {

using test_server::Fault;

constexpr const char* kVersionPath = "/controller/house_ad_version.txt";
constexpr const char* kDataPath = "/controller/house_ad_data.txt";
constexpr const char* kVideoPath = "/videos/alpha.mp4";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Fixture(const std::string& name) {
  return ReadFile(fs::path(LONGSHOT_FIXTURES_DIR) / "kit" / "web" / name);
}

class HouseAdFlowTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    server.Put(kVersionPath, "26.12.20\tlist of 20 December\n");
    server.Put(kDataPath, List(server.Url()));
    server.Put(kVideoPath, DemoClip(), "video/mp4");
    // Whether the client squeezes the dots out of a path or not.
    for (const char* path : {"/settings.sqlite3", "/videos/../settings.sqlite3"})
      server.Put(path, "not a settings file");
  }
  static std::string List(const std::string& root) {
    return "folder\t" + root +
           "/videos\n"
           "boost\n"
           "normal\n"
           "\tcom.maker.alpha\t\t\t\talpha.mp4\tAlpha Strike\tAim and win\n"
           "\tcom.maker.beta\thttps://store.example.org/beta\t\t\tbeta.mp4\tBeta Run\tRun\n";
  }

  // A list of one boost entry, served to a run with an empty data folder.
  void ServeOneEntryAnew(const std::string& video, const std::string& name) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    server.ResetCounts();
    server.Put(kDataPath, "folder\t" + server.Url() + "/videos\nboost\n\tcom.maker.alpha\t\t\t\t" +
                              video + "\t" + name + "\tAim\n");
  }

  // One run: the managers and a panel on a canvas, as the game's scenes hold them.
  void StartHouseAdRun(const std::string& domain) {
    StartRun(domain);
    engine::Entity* e = engine::Entity::Create("HouseAdManager");
    e->SetActive(false);
    auto* manager = e->AddComponent<HouseAdManager>();
    manager->nativeVersionTextFile = "house_ad_version.txt";
    manager->nativeDataTextFile = "house_ad_data.txt";
    e->SetActive(true);
    panel = MakePanel();
  }
  HouseAdNative* MakePanel() {
    auto tmpl = rt->GetResources().LoadTemplate("Prefabs/Kit/HouseAdNative");
    EXPECT_NE(tmpl, nullptr);
    if (!tmpl) return nullptr;
    engine::Entity* canvas = engine::Entity::Create("Canvas", true);
    canvas->AddComponent<engine::Canvas>();
    engine::Entity* copy = rt->Instantiate(*tmpl, &canvas->GetTransform());
    return copy->GetComponent<HouseAdNative>();
  }
  // What the player sees: the name of the promoted game, or "" while no panel shows.
  std::string Shown(HouseAdNative* p = nullptr) {
    p = p != nullptr ? p : panel;
    if (!p->GetEntity().IsActiveInHierarchy() || !p->ad || !p->ad->IsActiveInHierarchy()) return "";
    return p->gameName ? p->gameName->GetText() : "<no label>";
  }

  HouseAdNative* panel = nullptr;
};

TEST_F(HouseAdFlowTest, TheListIsFetchedCachedAndShownAndTheNextRunServesItFromTheCache) {
  StartHouseAdRun(server.Url());
  EXPECT_EQ(Shown(), "");
  ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
  EXPECT_TRUE(StepUntil([&] { return fs::exists(CachePath("videos/alpha.mp4")); }));
  EXPECT_EQ(ReadFile(CachePath("house_ad_data.txt")), List(server.Url()));
  EXPECT_EQ(ReadFile(CachePath("videos/alpha.mp4")), DemoClip());
  ASSERT_TRUE(StepUntil([&] { return panel->video->IsPrepared(); }));
  // The panel's task sees the prepared clip at its next look (every 0.2 s of real time).
  EXPECT_TRUE(StepUntil(
      [&] { return panel->video->GetTransform().GetParent() == &panel->ad->GetTransform(); }, 2));
  EXPECT_EQ(HouseAdManager::LastUpdateHouseAdNative(), engine::FromLocal({2026, 12, 20, 0, 0, 0}));
  EXPECT_EQ(server.Requests(kDataPath), 1);
  EXPECT_TRUE(log->Contains("HouseAdNative: showing \"Alpha Strike\""));

  // The store button opens the entry's store page, built from the package name.
  ASSERT_NE(panel->button.Get(), nullptr);
  panel->button->onClick.Invoke();
  ASSERT_FALSE(Device().OpenedUrls().empty());
  EXPECT_EQ(Device().OpenedUrls().back(),
            "https://play.google.com/store/apps/details?id=com.maker.alpha");
  EXPECT_TRUE(HouseAdManager::NativeClicked());

  // Offline, and with the server gone: the same entry and video, from the cache.
  for (bool offline : {true, false}) {
    SCOPED_TRACE(offline ? "offline" : "server stopped");
    const int port = server.Port();
    server.ResetCounts();
    if (!offline) server.Stop();
    StartHouseAdRun("http://127.0.0.1:" + std::to_string(port));
    if (offline) Device().SetInternetReachability(engine::NetworkReachability::NotReachable);
    ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
    EXPECT_TRUE(log->Contains("(cached)"));
    EXPECT_TRUE(StepUntil([&] { return panel->video->IsPrepared(); }));
    EXPECT_EQ(panel->video->Source(), CachePath("videos/alpha.mp4"));
    StepFor(3);
    EXPECT_EQ(Shown(), "Alpha Strike");
    EXPECT_EQ(server.TotalRequests(), 0);
    if (!offline) {
      ASSERT_TRUE(server.Start(port));
    }
    server.ResetCounts();
  }

  // Online again with the same version: the cached list is current, no download.
  StartHouseAdRun(server.Url());
  ASSERT_TRUE(StepUntil([&] { return server.Requests(kVersionPath) == 1; }));
  StepFor(3);
  EXPECT_EQ(server.Requests(kDataPath), 0);
  EXPECT_EQ(Shown(), "Alpha Strike");
}

TEST_F(HouseAdFlowTest, EachFaultIsRetriedBoundedAndLeavesNoPartialCacheOrPanel) {
  struct Case {
    const char* name;
    std::string path;  // the file that fails ("" with the server down)
    Fault fault;
    std::string body;  // served in place of the file, when not empty
    // What the player sees at the end, and the files the cache holds.
    std::string shown;
    std::vector<std::string> cached;
  };
  const std::string traversal =
      "folder\tROOT/videos\nboost\n"
      "\tcom.maker.alpha\t\t\t\t../settings.sqlite3\tAlpha Strike\n"
      "\tcom.maker.short\n"
      "\tcom.maker.gamma\tintent:#http\t\t\t..\\..\\gamma.mp4\tGamma\tg\n";
  const Case cases[] = {
      {"server down", "", Fault::None, "", "", {}},
      {"version 404", kVersionPath, Fault::NotFound, "", "", {}},
      {"version 500", kVersionPath, Fault::ServerError, "", "", {}},
      {"version slow", kVersionPath, Fault::Slow, "", "", {}},
      {"list empty 200", kDataPath, Fault::EmptyBody, "", "", {}},
      {"list truncated", kDataPath, Fault::Truncated, "", "", {}},
      {"list redirect loop", kDataPath, Fault::RedirectLoop, "", "", {}},
      {"list is an HTML page",
       kDataPath,
       Fault::None,
       "<!DOCTYPE html>\n<html><body>Sign in to the network</body></html>\n",
       "",
       {}},
      {"video 500",
       kVideoPath,
       Fault::ServerError,
       "",
       "Alpha Strike",
       {"cache/house_ad_data.txt"}},
      {"short rows and path names",
       kDataPath,
       Fault::None,
       traversal,
       "Alpha Strike",
       {"cache/house_ad_data.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    server.Start();
    server.ClearFaults();
    server.ResetCounts();
    std::string body = c.body;
    if (size_t at = body.find("ROOT"); at != std::string::npos) body.replace(at, 4, server.Url());
    server.Put(kDataPath, body.empty() ? List(server.Url()) : body);
    server.Put(kVideoPath, DemoClip(), "video/mp4");
    if (!c.path.empty()) server.SetFault(c.path, c.fault);
    const std::string root = server.Url();
    if (c.path.empty()) server.Stop();
    StartHouseAdRun(root);
    StepFor(30, 30);

    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(FilesWritten(), c.cached);
    // A list that was not kept leaves the stored date alone.
    if (c.cached.empty()) {
      EXPECT_EQ(HouseAdManager::LastUpdateHouseAdNative(),
                engine::FromLocal({2026, 12, 1, 0, 0, 0}));
    }
    if (!c.path.empty()) {
      const int perAttempt = c.fault == Fault::RedirectLoop ? 4 : 1;
      const int attempts = server.Requests(c.path) / perAttempt;
      EXPECT_GE(attempts, 1);
      EXPECT_LE(attempts, 6);
    }
    // "../settings.sqlite3" was fetched as a video (into the cache, where it failed
    // to play and was removed); the settings file outside the cache is the store's own.
    if (c.body == traversal) {
      EXPECT_GE(
          server.Requests("/settings.sqlite3") + server.Requests("/videos/../settings.sqlite3"), 1);
    }
    EXPECT_NE(ReadFile(dataDir / "settings.sqlite3"), "not a settings file");
  }
}

TEST_F(HouseAdFlowTest, AClipNamedLikeTheListIsKeptApartAndACachedListThatIsNoneIsFetchedAgain) {
  const std::string list = "folder\t" + server.Url() +
                           "/videos\nboost\n"
                           "\tcom.maker.alpha\t\t\t\thouse_ad_data.txt\tAlpha Strike\tAim\n";
  server.Put(kDataPath, list);
  server.Put("/videos/house_ad_data.txt", DemoClip(), "video/mp4");
  StartHouseAdRun(server.Url());
  ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
  ASSERT_TRUE(StepUntil([&] { return panel->video->IsPrepared(); }));
  EXPECT_EQ(ReadFile(CachePath("videos/house_ad_data.txt")), DemoClip());
  EXPECT_EQ(ReadFile(CachePath("house_ad_data.txt")), list);

  // What an earlier version left: the clip over the cached list, whose date is current.
  struct Damage {
    const char* name;
    std::string bytes;
  };
  const Damage damages[] = {{"a clip", DemoClip()},
                            {"an HTML page", "<html><body>Sign in</body></html>\n"},
                            {"text with a NUL", std::string("folder\thttp://x\0y\n", 18)}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(engine::files::WriteAllBytes(
        CachePath("house_ad_data.txt"),
        {reinterpret_cast<const uint8_t*>(d.bytes.data()), d.bytes.size()}));
    server.ResetCounts();
    StartHouseAdRun(server.Url());
    ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
    EXPECT_EQ(server.Requests(kDataPath), 1);
    EXPECT_EQ(ReadFile(CachePath("house_ad_data.txt")), list);
    EXPECT_TRUE(log->Contains("is not a list of promoted apps; it is fetched again"));
  }
}

TEST_F(HouseAdFlowTest, VideoNamesAreEncodedIntoTheAddressAndAnAddressThatCannotBeFetchedIsLeft) {
  const std::string names[] = {"my clip.mp4", "$(touch x).mp4", "a`id`.mp4",   "a#b.mp4",
                               "a?b=c.mp4",   "50%.mp4",        "tab\x01.mp4", "caf\xC3\xA9.mp4"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ServeOneEntryAnew(name, "Alpha Strike");
    server.Put("/videos/" + name, DemoClip(), "video/mp4");
    StartHouseAdRun(server.Url());
    ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
    ASSERT_TRUE(StepUntil([&] { return panel->video->IsPrepared(); }));
    EXPECT_EQ(ReadFile(CachePath("videos/" + name)), DemoClip());
    EXPECT_EQ(server.Requests("/videos/" + name), 1);
  }

  // Addresses no request can be made for: the entry shows without a video, asked for never.
  for (const std::string url : {"http://:80/clip.mp4", "http://exa mple.com/clip.mp4",
                                "http://[::1/clip.mp4", "http://cdn.example.org:99999/clip.mp4"}) {
    SCOPED_TRACE(url);
    ServeOneEntryAnew(url, "Alpha Strike");
    StartHouseAdRun(server.Url());
    ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
    StepFor(10);
    EXPECT_FALSE(panel->video->GetEntity().IsActiveSelf());
    EXPECT_TRUE(log->Contains("has no video that can be fetched"));
    EXPECT_EQ(server.TotalRequests(), 2);  // the version and the list
  }
}

TEST_F(HouseAdFlowTest, ALongNameIsCutToWhatThePanelHoldsAndOddCharactersNeverReachALogLine) {
  const std::string longName(5000, 'W');
  struct Case {
    std::string name;
    std::string shown;  // "" when it is cut with an ellipsis
  };
  const Case cases[] = {{longName, ""},
                        {"Bad" + std::string(1, '\0') + "Name\x01\x7f", "BadName"},
                        {"Caf\xC3 Run", "Caf\xEF\xBF\xBD Run"},
                        {"Alpha Strike", "Alpha Strike"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ServeOneEntryAnew("alpha.mp4", c.name);
    StartHouseAdRun(server.Url());
    ASSERT_TRUE(StepUntil([&] { return !Shown().empty(); }));
    engine::Text* label = panel->gameName.Get();
    const std::string text = label->GetText();
    if (c.shown.empty()) {
      ASSERT_TRUE(text.ends_with("\xE2\x80\xA6")) << text.substr(0, 80);
      EXPECT_GT(text.size(), 4u);
      EXPECT_EQ(longName.rfind(text.substr(0, text.size() - 3), 0), 0u);
    } else {
      EXPECT_EQ(text, c.shown);
    }
    // It stays within the label's rectangle.
    const engine::Vec2 box = label->GetRectTransform()->GetSize();
    const float size = static_cast<float>(label->GetEffectiveFontSize());
    EXPECT_LE(label->LinesHeight(label->GetLines().size(), size), box.y);
    for (const engine::TextLine& line : label->GetLines()) EXPECT_LE(line.width, box.x);
    EXPECT_TRUE(log->Contains("showing \"" + HouseAdManager::CleanName(c.name) + "\""));
  }
}

TEST_F(HouseAdFlowTest, WithNoDataServerNothingIsRequestedAndNothingShows) {
  ASSERT_TRUE(engine::files::WriteAllText(CachePath("house_ad_data.txt"), List(server.Url())));
  StartHouseAdRun("");
  StepFor(5);
  EXPECT_EQ(server.TotalRequests(), 0);
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(panel->GetEntity().IsActiveSelf());
  EXPECT_TRUE(log->Contains("no data server is set"));
}

TEST_F(HouseAdFlowTest, AVideoThatCannotPlayIsGivenUpAndFetchedAgainLater) {
  server.Put(kVideoPath, Fixture("promo.bin"), "video/mp4");
  StartHouseAdRun(server.Url());
  ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
  engine::VideoPlayer* video = panel->video.Get();
  ASSERT_NE(video, nullptr);
  // The fixture's bytes are no video: the player reports an error, the panel shows
  // without the video, the video is back inside it and its cache file is gone.
  ASSERT_TRUE(StepUntil([&] { return log->Contains("cannot be played"); }, 20));
  EXPECT_FALSE(video->GetEntity().IsActiveSelf());
  EXPECT_EQ(video->GetTransform().GetParent(), &panel->ad->GetTransform());
  EXPECT_FALSE(panel->loadingImage->IsActiveSelf());
  EXPECT_FALSE(fs::exists(CachePath("videos/alpha.mp4")));
  EXPECT_TRUE(panel->haveToLoad);
  EXPECT_EQ(Shown(), "Alpha Strike");

  server.ResetCounts();
  panel->GetEntity().SetActive(false);
  panel->GetEntity().SetActive(true);
  EXPECT_TRUE(StepUntil([&] { return server.Requests(kVideoPath) == 1; }));
}

// A clip that never arrives (its server fails every fetch) never prepares: the panel waits
// with its loading image for 30 real seconds, then shows the name and button without it.
TEST_F(HouseAdFlowTest, AVideoThatNeverPreparesIsGivenUpAfterThirtySeconds) {
  server.SetFault(kVideoPath, Fault::ServerError);
  StartHouseAdRun(server.Url());
  ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
  engine::VideoPlayer* video = panel->video.Get();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(panel->videoPrepareTimeout, 30);
  const double shownAt = rt->GetTime().unscaledTime;
  auto waited = [&] { return rt->GetTime().unscaledTime - shownAt; };

  ASSERT_TRUE(StepUntil([&] { return waited() >= 29; }, 30));
  EXPECT_FALSE(log->Contains("cannot be played"));
  EXPECT_TRUE(panel->loadingImage->IsActiveSelf());
  EXPECT_NE(video->GetTransform().GetParent(), &panel->ad->GetTransform());
  EXPECT_GE(server.Requests(kVideoPath), 3);

  ASSERT_TRUE(StepUntil([&] { return log->Contains("not prepared after 30 s"); }, 30));
  EXPECT_LT(waited(), 30.5);
  EXPECT_FALSE(panel->loadingImage->IsActiveSelf());
  EXPECT_EQ(video->GetTransform().GetParent(), &panel->ad->GetTransform());
  EXPECT_FALSE(video->GetEntity().IsActiveSelf());
  EXPECT_EQ(Shown(), "Alpha Strike");
}

TEST_F(HouseAdFlowTest, ADestroyedPanelIsNotToldAndTheOthersAre) {
  StartHouseAdRun(server.Url());
  HouseAdNative* second = MakePanel();
  rt->Destroy(&panel->GetEntity());
  rt->Step();
  ASSERT_TRUE(StepUntil([&] { return Shown(second) == "Alpha Strike"; }));
  EXPECT_EQ(HouseAdManager::LoadNativeDataEndAction.ListenerCount(), 1u);
  EXPECT_FALSE(log->Contains("HouseAdNative", engine::LogLevel::Error));
}

TEST_F(HouseAdFlowTest, TheButtonOpensOnlyWebAddressesAndNothingWhileTheEmptyPanelShows) {
  StartHouseAdRun(server.Url());
  ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
  Device().ClearOpenedUrls();
  panel->storeLink = "intent://pay#Intent;http";
  panel->OnClickButton();
  EXPECT_TRUE(Device().OpenedUrls().empty());
  panel->noAd->SetActive(true);
  HouseAdManager::SetNativeClicked(false);
  panel->storeLink = "https://store.example.org/alpha";
  panel->OnClickButton();
  EXPECT_TRUE(Device().OpenedUrls().empty());
  EXPECT_FALSE(HouseAdManager::NativeClicked());
}

}  // namespace
}  // namespace web_test

namespace web_test {
namespace {

TEST_F(HouseAdFlowTest, AVersionFileThatIsNoDateKeepsTheCachedListOrFetchesWithoutADate) {
  server.Put(kVersionPath, "<!DOCTYPE html><html>portal</html>\n");
  // With a cached list: that list serves, and the server's list is not asked for.
  ASSERT_TRUE(engine::files::WriteAllText(CachePath("house_ad_data.txt"), List(server.Url())));
  StartHouseAdRun(server.Url());
  ASSERT_TRUE(StepUntil([&] { return server.Requests(kVersionPath) == 1; }));
  StepFor(3);
  EXPECT_EQ(Shown(), "Alpha Strike");
  EXPECT_EQ(server.Requests(kDataPath), 0);

  // Without one: the list is fetched and kept, but no date is stored for it.
  fs::remove(CachePath("house_ad_data.txt"));
  StartHouseAdRun(server.Url());
  ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
  EXPECT_EQ(server.Requests(kDataPath), 1);
  EXPECT_TRUE(fs::exists(CachePath("house_ad_data.txt")));
  EXPECT_EQ(HouseAdManager::LastUpdateHouseAdNative(), engine::FromLocal({2026, 12, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace web_test

namespace web_test {
namespace {

TEST_F(HouseAdFlowTest, AnEntryWithoutAFetchableVideoShowsItsNameAndButtonAlone) {
  server.Put(kDataPath,
             "folder\t" + server.Url() +
                 "/videos\nboost\n"
                 "\tcom.maker.alpha\t\t\t\tfile:///data/app/settings?http\tAlpha Strike\n");
  StartHouseAdRun(server.Url());
  ASSERT_TRUE(StepUntil([&] { return Shown() == "Alpha Strike"; }));
  StepFor(2);
  EXPECT_FALSE(panel->video->GetEntity().IsActiveSelf());
  EXPECT_FALSE(panel->loadingImage->IsActiveSelf());
  EXPECT_EQ(panel->video->GetTransform().GetParent(), &panel->ad->GetTransform());
  EXPECT_EQ(server.Requests(kVideoPath), 0);
  EXPECT_TRUE(log->Contains("has no video that can be fetched"));
}

}  // namespace
}  // namespace web_test

namespace web_test {
namespace {

// The cached list is from 20 December 2026, 00:00; the server's version decides.
TEST_F(HouseAdFlowTest, ANewerServerVersionReplacesTheCachedListAndTheSameOrAnOlderOneServesIt) {
  struct Case {
    const char* version;
    bool fetched;
    engine::LocalDateTime storedAfter;
  };
  const Case cases[] = {
      {"26.12.19.23", false, {2026, 12, 20, 0, 0, 0}},  // one hour older
      {"26.12.20", false, {2026, 12, 20, 0, 0, 0}},     // the same, in the short form
      {"26.12.20.00", false, {2026, 12, 20, 0, 0, 0}},  // the same, with its hour
      {"26.12.20.01", true, {2026, 12, 20, 1, 0, 0}},   // one hour newer
      {"27.01.01", true, {2027, 1, 1, 0, 0, 0}},
  };
  std::string fresh = List(server.Url());
  fresh.replace(fresh.find("Alpha Strike"), 12, "Alpha Strike II");
  server.Put(kDataPath, fresh);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    server.Put(kVersionPath, std::string(c.version) + "\tthe list\n");
    ASSERT_TRUE(engine::files::WriteAllText(CachePath("house_ad_data.txt"), List(server.Url())));
    StartHouseAdRun(server.Url());
    HouseAdManager::UpdateLastHouseAdNativeDate(engine::FromLocal({2026, 12, 20, 0, 0, 0}));
    // Each case starts the rotation afresh at the first entry.
    HouseAdManager::SetNativeIndex(0);
    HouseAdManager::SetNativeShowNum(0);
    server.ResetCounts();
    // Until the online load has parsed its list (cached or fetched).
    const auto onlineLoads = [&] {
      int n = 0;
      for (const std::string& line : log->Texts(engine::LogLevel::Info))
        n += line.size() >= 20 && line.compare(line.size() - 20, 20, "normal promoted apps") == 0;
      return n;
    };
    const int before = onlineLoads();
    ASSERT_TRUE(StepUntil([&] { return onlineLoads() == before + 1; }));
    // The list in use; a panel already showing the cached entry keeps it until it moves on.
    ASSERT_FALSE(HouseAdManager::NativeNormalDatas().empty());
    EXPECT_EQ(HouseAdManager::NativeNormalDatas().front().gameName,
              c.fetched ? "Alpha Strike II" : "Alpha Strike");
    EXPECT_EQ(server.Requests(kVersionPath), 1);
    EXPECT_EQ(server.Requests(kDataPath), c.fetched ? 1 : 0);
    EXPECT_EQ(ReadFile(CachePath("house_ad_data.txt")), c.fetched ? fresh : List(server.Url()));
    EXPECT_EQ(HouseAdManager::LastUpdateHouseAdNative(), engine::FromLocal(c.storedAfter));
  }
}

}  // namespace
}  // namespace web_test
