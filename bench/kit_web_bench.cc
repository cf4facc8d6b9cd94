// A cached text fetch (DataManager::LoadCachedWebTextRoutine) of a 4 KB house-ad
// list: once with no cache file, so the text comes from a local HTTP server on
// 127.0.0.1 and is then written to the cache, and once with the cache file there,
// so no request is made. Each iteration steps the frame loop until the text is in.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "kit/services/data_manager.h"
#include "kit/services/device_manager.h"
#include "kit/services/register.h"
#include "platform/core/entity.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/register_engine.h"
#include "tests/support/test_data_server.h"

using namespace kit;

namespace {

namespace fs = std::filesystem;

struct World {
  World() {
    dir = fs::temp_directory_path() / ("longshot-web-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    engine::Folders::SetDataDir(dir);
    engine::RuntimeOptions o;
    o.clock = std::make_shared<engine::ManualClock>(1.0 / 60);
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    RegisterKitComponents(rt->Types());
    rt->Service<engine::Device>().SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::Entity* kit = engine::Entity::Create("Kit");
    kit->AddComponent<DeviceManager>();
    host = kit->AddComponent<DataManager>();
    std::string list = "folder\thttps://cdn.example.org/videos\nboost\nnormal\n";
    for (int i = 0; list.size() < 4096; ++i)
      list += "\tcom.maker.game" + std::to_string(i) + "\t\t\t\tgame.mp4\tGame " +
              std::to_string(i) + "\tA promoted game\n";
    server.Put("/list.txt", list);
    server.Start();
    cacheFile = engine::Folders::TemporaryCachePath() + "/list.txt";
  }
  ~World() {
    server.Stop();
    rt.reset();
    fs::remove_all(dir);
  }
  // One fetch, stepped until its text is in; answers the text's length.
  size_t Fetch() {
    auto result = std::make_shared<std::string>();
    host->StartTask(
        DataManager::LoadCachedWebTextRoutine(result, cacheFile, server.Url() + "/list.txt"));
    while (result->empty()) rt->Step();
    return result->size();
  }

  fs::path dir;
  test_server::DataServer server;
  std::unique_ptr<engine::Runtime> rt;
  DataManager* host = nullptr;
  std::string cacheFile;
};

void BM_CachedTextFromTheServer(benchmark::State& state) {
  engine::Log::SetPrinting(false);
  World world;
  for (auto _ : state) {
    fs::remove(world.cacheFile);
    benchmark::DoNotOptimize(world.Fetch());
  }
  state.counters["requests"] = world.server.TotalRequests();
}
BENCHMARK(BM_CachedTextFromTheServer)->Unit(benchmark::kMicrosecond);

void BM_CachedTextFromTheCache(benchmark::State& state) {
  engine::Log::SetPrinting(false);
  World world;
  world.Fetch();
  world.server.ResetCounts();
  for (auto _ : state) benchmark::DoNotOptimize(world.Fetch());
  state.counters["requests"] = world.server.TotalRequests();
}
BENCHMARK(BM_CachedTextFromTheCache)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
