// DataManager's fetches against a real local HTTP server: each fault is retried with
// growing pauses, leaves nothing in the cache, and the fetch completes once the
// server answers properly; a cache file is used without asking the server.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/animation/web/web_fixture.h"
#include "kit/tasks/task_extensions.h"
#include "platform/core/folders.h"
#include "platform/render/texture.h"
#include "platform/ui/raw_image.h"
#include "platform/video/video_player.h"

using namespace kit;

namespace web_test {
namespace {

using test_server::Fault;

// Binary mode keeps the bytes unchanged for comparison with what was served. A missing file reads
// as an empty string, so tests that must tell the two apart also check that the file exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Fixture(const std::string& name) {
  return ReadFile(fs::path(LONGSHOT_FIXTURES_DIR) / "kit" / "web" / name);
}

class DataFetchTest : public WebTest {};

struct FaultCase {
  const char* name;
  Fault fault;
  // Kept apart from the fault, because a fault is an answer given by a running server, while this
  // case has nothing listening at all.
  bool serverDown;
  // Requests one attempt makes (a redirect loop follows the redirects it may).
  int requestsPerAttempt;
};

const FaultCase kFaults[] = {
    {"server down", Fault::None, true, 1},
    {"404", Fault::NotFound, false, 1},
    {"500", Fault::ServerError, false, 1},
    {"slow beyond the timeout", Fault::Slow, false, 1},
    {"empty 200", Fault::EmptyBody, false, 1},
    {"truncated body", Fault::Truncated, false, 1},
    {"redirect loop", Fault::RedirectLoop, false, 4},
};

TEST_F(DataFetchTest, EveryFaultIsRetriedWithGrowingPausesAndNothingPartialIsCached) {
  const std::string body = "version\t1\nline two of the text\n";
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    server.Start();
    server.ClearFaults();
    server.ResetCounts();
    server.Put("/t.txt", body);
    server.SetFault("/t.txt", c.fault);
    server.SetSlowSeconds(3);
    const int port = server.Port();
    if (c.serverDown) server.Stop();
    StartRun("");
    const std::string cacheFile = CachePath("t.txt");
    fs::remove(cacheFile);
    auto result = std::make_shared<std::string>();
    data->StartTask(DataManager::LoadCachedWebTextRoutine(
        result, cacheFile, "http://127.0.0.1:" + std::to_string(port) + "/t.txt"));

    // 30 s of game time: attempts at about 0, 1, 3, 7, 15 s and no more.
    StepFor(30, 30);
    EXPECT_TRUE(result->empty());
    EXPECT_FALSE(fs::exists(cacheFile));
    EXPECT_TRUE(FilesWritten().empty()) << FilesWritten().front();
    EXPECT_TRUE(log->Contains("DataManager: ", engine::LogLevel::Warning));
    const int attempts = server.Requests("/t.txt") / c.requestsPerAttempt;
    if (!c.serverDown) {
      EXPECT_GE(attempts, c.fault == Fault::Slow ? 1 : 3);
      EXPECT_LE(attempts, 6);
    }

    // The server mends: the next attempt brings the whole text, kept in the cache.
    if (c.serverDown) {
      ASSERT_TRUE(server.Start(port));
    }
    server.ClearFaults();
    EXPECT_TRUE(StepUntil([&] { return !result->empty(); }, 30));
    EXPECT_EQ(*result, body);
    EXPECT_EQ(ReadFile(cacheFile), body);
    EXPECT_EQ(FilesWritten(), std::vector<std::string>{"cache/t.txt"});
  }
}

// The pauses as the server sees them: the attempts of a fetch that keeps failing arrive 1,
// 2, 4, 8 and 16 s of game time apart, and the one after the server mends brings the text.
// Short frames, so that the few frames an answer takes to come back add little.
TEST_F(DataFetchTest, TheAttemptsOfAFailingFetchArriveAtDoublingPauses) {
  StartRun(server.Url());
  clock->SetFrameLength(0.01);
  server.Put("/t.txt", "text");
  server.SetFault("/t.txt", Fault::ServerError);
  auto result = std::make_shared<std::string>();
  data->StartTask(DataManager::LoadWebTextRoutine(result, server.Url() + "/t.txt"));
  std::vector<double> arrivals;
  StepUntil(
      [&] {
        if (server.Requests("/t.txt") > static_cast<int>(arrivals.size()))
          arrivals.push_back(rt->GetTime().time);
        return arrivals.size() == 6;
      },
      60);
  ASSERT_EQ(arrivals.size(), 6u);
  const double expected[] = {1, 2, 4, 8, 16};
  for (size_t i = 0; i < 5; ++i) {
    const double pause = arrivals[i + 1] - arrivals[i];
    EXPECT_GE(pause, expected[i] - 0.02) << "before attempt " << i + 2;
    EXPECT_LE(pause, expected[i] + 0.4) << "before attempt " << i + 2;
  }
  clock->SetFrameLength(0.1);
  server.ClearFaults();
  ASSERT_TRUE(StepUntil([&] { return server.Requests("/t.txt") == 7; }, 30));
  const double lastPause = rt->GetTime().time - arrivals.back();
  EXPECT_GE(lastPause, 32 - 0.02);
  EXPECT_LE(lastPause, 32 + 1.5);
  EXPECT_TRUE(StepUntil([&] { return !result->empty(); }, 10));
  EXPECT_EQ(*result, "text");
  EXPECT_EQ(server.Requests("/t.txt"), 7);
}

// Storage fills in the middle of writing a cache file (the process may write only so many
// bytes to a file): the text and the video still arrive, and no file, partial or
// temporary, is left in the cache; once there is room the next fetch keeps them whole.
TEST_F(DataFetchTest, ACacheWriteCutShortLeavesNoPartialFile) {
  StartRun(server.Url());
  const std::string text(200 * 1024, 't');
  const std::string clip = DemoClip() + std::string(200 * 1024, '\0');
  server.Put("/t.txt", text);
  server.Put("/clip.mp4", clip, "video/mp4");
  engine::Entity* e = engine::Entity::Create("Video", true);
  auto* player = e->AddComponent<engine::VideoPlayer>();

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto result = std::make_shared<std::string>();
  int finished = 0;
  DataManager::LoadCachedWebText(result, CachePath("t.txt"), server.Url() + "/t.txt");
  DataManager::LoadCachedWebVideo(CachePath("clip.mp4"), server.Url() + "/clip.mp4", player,
                                  [&] { ++finished; });
  const bool arrived = StepUntil([&] { return !result->empty() && finished == 1; });
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldSignal);
  ASSERT_TRUE(arrived);
  EXPECT_EQ(*result, text);
  EXPECT_EQ(player->Source(), "");
  EXPECT_TRUE(FilesWritten().empty()) << FilesWritten().front();
  EXPECT_TRUE(log->Contains("cache/t.txt", engine::LogLevel::Error));

  DataManager::LoadCachedWebText(result, CachePath("t.txt"), server.Url() + "/t.txt");
  finished = 0;
  DataManager::LoadCachedWebVideo(CachePath("clip.mp4"), server.Url() + "/clip.mp4", player,
                                  [&] { ++finished; });
  ASSERT_TRUE(StepUntil([&] { return !result->empty() && finished == 1; }));
  EXPECT_EQ(FilesWritten(), (std::vector<std::string>{"cache/clip.mp4", "cache/t.txt"}));
  EXPECT_EQ(ReadFile(CachePath("t.txt")), text);
  EXPECT_EQ(ReadFile(CachePath("clip.mp4")), clip);
}

// The loaded images are bounded: one past the bound releases the least recently used, which
// a look-up keeps fresh.
TEST_F(DataFetchTest, LoadedTexturesAreBoundedAndTheLeastRecentlyUsedIsReleased) {
  StartRun(server.Url());
  const std::string png = Fixture("promo.png");
  auto* raw = engine::Entity::Create("Image", true)->AddComponent<engine::RawImage>();
  auto path = [&](size_t i) { return CachePath("image" + std::to_string(i) + ".png"); };
  auto load = [&](size_t i, engine::RawImage* shown) {
    int finished = 0;
    DataManager::LoadCachedWebImage(path(i), server.Url() + "/unused.png", shown,
                                    [&] { ++finished; });
    return StepUntil([&] { return finished == 1; });
  };
  const size_t bound = DataManager::kMaxLoadedTextures;
  for (size_t i = 0; i <= bound; ++i) ASSERT_TRUE(engine::files::WriteAllText(path(i), png));
  for (size_t i = 0; i < bound; ++i) ASSERT_TRUE(load(i, i == 1 ? raw : nullptr));
  engine::Ref<engine::Texture2D> second(dynamic_cast<engine::Texture2D*>(raw->GetTexture()));
  ASSERT_TRUE(second);
  // Asked for again, the first is the most recent: loading one more releases the second.
  engine::Ref<engine::Texture2D> first(DataManager::LoadedTexture(path(0)).get());
  ASSERT_TRUE(first);
  ASSERT_TRUE(load(bound, nullptr));
  EXPECT_FALSE(second);
  EXPECT_EQ(raw->GetTexture(), nullptr);
  EXPECT_TRUE(first);
  EXPECT_EQ(DataManager::LoadedTexture(path(1)), nullptr);
  for (size_t i = 2; i <= bound; ++i) EXPECT_NE(DataManager::LoadedTexture(path(i)), nullptr) << i;
  EXPECT_EQ(server.TotalRequests(), 0);
}

TEST_F(DataFetchTest, ACachedTextIsUsedWithoutARequestAndAnEmptyOneIsFetchedAgain) {
  StartRun(server.Url());
  server.Put("/t.txt", "from the server");
  const std::string cacheFile = CachePath("t.txt");
  ASSERT_TRUE(engine::files::WriteAllText(cacheFile, "from the cache"));
  auto result = std::make_shared<std::string>();
  DataManager::LoadCachedWebText(result, cacheFile, server.Url() + "/t.txt");
  // Checked before any frame is stepped: a cached text must be in the result by the time the call
  // returns.
  EXPECT_EQ(*result, "from the cache");
  StepFor(1);
  EXPECT_EQ(server.TotalRequests(), 0);

  ASSERT_TRUE(engine::files::WriteAllText(cacheFile, ""));
  // The result still holds the text of the first call, so it is the comparison with the server's
  // text below that proves it was replaced.
  DataManager::LoadCachedWebText(result, cacheFile, server.Url() + "/t.txt");
  EXPECT_TRUE(StepUntil([&] { return !result->empty(); }));
  EXPECT_EQ(*result, "from the server");
  EXPECT_EQ(ReadFile(cacheFile), "from the server");
}

TEST_F(DataFetchTest, OfflineNothingIsSentUntilTheNetworkIsBack) {
  StartRun(server.Url());
  server.Put("/t.txt", "text");
  Device().SetInternetReachability(engine::NetworkReachability::NotReachable);
  auto result = std::make_shared<std::string>();
  data->StartTask(DataManager::LoadWebTextRoutine(result, server.Url() + "/t.txt"));
  StepFor(5);
  EXPECT_EQ(server.TotalRequests(), 0);
  Device().SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_TRUE(StepUntil([&] { return !result->empty(); }));
  EXPECT_EQ(*result, "text");
  // Exactly one request: the time spent offline neither sent anything nor queued up attempts to be
  // sent together once the network returned.
  EXPECT_EQ(server.Requests("/t.txt"), 1);
}

TEST_F(DataFetchTest, TheParseFetchGivesUpAfterElevenRequests) {
  StartRun(server.Url());
  server.Put("/list.txt", "1,2,3");
  server.SetFault("/list.txt", Fault::ServerError);
  int parsed = 0;
  std::string text;
  // Captures the test's locals by reference, so they have to outlive every task that may still
  // call it.
  auto parse = [&](const std::string& t) {
    ++parsed;
    text = t;
  };
  data->StartTask(DataManager::LoadWebTextAndParseRoutine(server.Url() + "/list.txt", parse));
  EXPECT_TRUE(StepUntil([&] { return log->Contains("gave up on"); }));
  // Steps on after the giving up, so that a twelfth request from a task that had not really ended
  // would be counted.
  StepFor(5);
  EXPECT_EQ(server.Requests("/list.txt"), 11);
  EXPECT_EQ(parsed, 0);

  server.ClearFaults();
  // A new call starts with a fresh allowance of requests; the earlier failure does not block the
  // same address.
  data->StartTask(DataManager::LoadWebTextAndParseRoutine(server.Url() + "/list.txt", parse));
  EXPECT_TRUE(StepUntil([&] { return parsed == 1; }));
  EXPECT_EQ(text, "1,2,3");
}

TEST_F(DataFetchTest, AnImageIsCachedOnlyOnceItDecodesAndShownEvenWhenItCannotBeKept) {
  StartRun(server.Url());
  const std::string png = Fixture("promo.png");
  ASSERT_FALSE(png.empty());
  engine::Entity* canvas = engine::Entity::Create("Image", true);
  auto* raw = canvas->AddComponent<engine::RawImage>();

  // An HTML page and an empty body are no image: fetched again, never cached.
  for (const char* bad : {"<html>sign in</html>", ""}) {
    SCOPED_TRACE(bad);
    server.ResetCounts();
    server.Put("/promo.png", bad, "text/html");
    const std::string cacheFile = CachePath("promo.png");
    int finished = 0;
    DataManager::LoadCachedWebImage(cacheFile, server.Url() + "/promo.png", raw,
                                    [&] { ++finished; });
    EXPECT_TRUE(StepUntil([&] { return server.Requests("/promo.png") >= 2; }));
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(fs::exists(cacheFile));
    server.Put("/promo.png", png, "image/png");
    EXPECT_TRUE(StepUntil([&] { return finished == 1; }, 20));
    EXPECT_EQ(ReadFile(cacheFile), png);
    ASSERT_NE(raw->GetTexture(), nullptr);
    EXPECT_EQ(raw->GetTexture()->GetWidth(), 4);
    EXPECT_EQ(raw->GetTexture()->GetHeight(), 2);
    fs::remove(cacheFile);
  }

  // A corrupt cache file is replaced by the server's image.
  const std::string cacheFile = CachePath("promo.png");
  ASSERT_TRUE(engine::files::WriteAllText(cacheFile, "\x89PNG\r\n\x1a\n broken"));
  int finished = 0;
  DataManager::LoadCachedWebImage(cacheFile, server.Url() + "/promo.png", nullptr,
                                  [&] { ++finished; });
  EXPECT_TRUE(StepUntil([&] { return finished == 1; }));
  EXPECT_EQ(ReadFile(cacheFile), png);

  // The cache folder cannot be made (a file stands in its way): shown all the same.
  ASSERT_TRUE(engine::files::WriteAllText(dataDir / "blocked", "a file"));
  const std::string unwritable = (dataDir / "blocked" / "promo.png").string();
  raw->SetTexture(nullptr);
  finished = 0;
  DataManager::LoadCachedWebImage(unwritable, server.Url() + "/promo.png", raw,
                                  [&] { ++finished; });
  EXPECT_TRUE(StepUntil([&] { return finished == 1; }));
  EXPECT_NE(raw->GetTexture(), nullptr);
  EXPECT_EQ(DataManager::LoadedTexture(unwritable).get(), raw->GetTexture());
}

TEST_F(DataFetchTest, AVideoIsCachedWholeAndAnEmptyBodyIsRefused) {
  StartRun(server.Url());
  const std::string clip = DemoClip();
  ASSERT_FALSE(clip.empty());
  server.Put("/clip.mp4", "", "video/mp4");
  engine::Entity* e = engine::Entity::Create("Video", true);
  auto* player = e->AddComponent<engine::VideoPlayer>();
  const std::string cacheFile = CachePath("clip.mp4");
  int finished = 0;
  DataManager::LoadCachedWebVideo(cacheFile, server.Url() + "/clip.mp4", player,
                                  [&] { ++finished; });
  // The empty answer is asked for again; how many frames that takes depends on the network.
  EXPECT_TRUE(StepUntil([&] { return server.Requests("/clip.mp4") >= 2; }));
  EXPECT_FALSE(fs::exists(cacheFile));
  EXPECT_EQ(player->Source(), "");
  server.Put("/clip.mp4", clip, "video/mp4");
  EXPECT_TRUE(StepUntil([&] { return finished == 1; }, 20));
  EXPECT_EQ(ReadFile(cacheFile), clip);
  EXPECT_EQ(player->Source(), cacheFile);

  // A file that cannot be kept: the player is not pointed at a missing file.
  ASSERT_TRUE(engine::files::WriteAllText(dataDir / "blocked", "a file"));
  player->SetSource("");
  finished = 0;
  DataManager::LoadCachedWebVideo((dataDir / "blocked" / "clip.mp4").string(),
                                  server.Url() + "/clip.mp4", player, [&] { ++finished; });
  EXPECT_TRUE(StepUntil([&] { return finished == 1; }));
  EXPECT_EQ(player->Source(), "");
}

}  // namespace
}  // namespace web_test
