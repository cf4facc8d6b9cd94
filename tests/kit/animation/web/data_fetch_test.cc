// DataManager's fetches against a real local HTTP server: each fault is retried with
// growing pauses, leaves nothing in the cache, and the fetch completes once the
// server answers properly; a cache file is used without asking the server.
#include <gtest/gtest.h>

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

TEST_F(DataFetchTest, ACachedTextIsUsedWithoutARequestAndAnEmptyOneIsFetchedAgain) {
  StartRun(server.Url());
  server.Put("/t.txt", "from the server");
  const std::string cacheFile = CachePath("t.txt");
  ASSERT_TRUE(engine::files::WriteAllText(cacheFile, "from the cache"));
  auto result = std::make_shared<std::string>();
  DataManager::LoadCachedWebText(result, cacheFile, server.Url() + "/t.txt");
  EXPECT_EQ(*result, "from the cache");
  StepFor(1);
  EXPECT_EQ(server.TotalRequests(), 0);

  ASSERT_TRUE(engine::files::WriteAllText(cacheFile, ""));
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
  EXPECT_EQ(server.Requests("/t.txt"), 1);
}

TEST_F(DataFetchTest, TheParseFetchGivesUpAfterElevenRequests) {
  StartRun(server.Url());
  server.Put("/list.txt", "1,2,3");
  server.SetFault("/list.txt", Fault::ServerError);
  int parsed = 0;
  std::string text;
  auto parse = [&](const std::string& t) {
    ++parsed;
    text = t;
  };
  data->StartTask(DataManager::LoadWebTextAndParseRoutine(server.Url() + "/list.txt", parse));
  EXPECT_TRUE(StepUntil([&] { return log->Contains("gave up on"); }));
  StepFor(5);
  EXPECT_EQ(server.Requests("/list.txt"), 11);
  EXPECT_EQ(parsed, 0);

  server.ClearFaults();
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
