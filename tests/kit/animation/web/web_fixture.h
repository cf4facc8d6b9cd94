// Test helpers for the web data cache and cross-promotion: a world on the real
// content with its data folder (settings and cache) in a fresh temporary folder,
// the kit managers the fetches need, a real local HTTP server, and stepping the
// frame loop until something holds, bounded in real time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/animation/register.h"
#include "kit/services/data_manager.h"
#include "kit/services/device_manager.h"
#include "kit/services/publish_manager.h"
#include "kit/services/register.h"
#include "platform/core/entity.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/net/http_client.h"
#include "platform/register_engine.h"
#include "platform/storage/settings_store.h"
#include "platform/video/video_writer.h"
#include "support/test_data_server.h"

namespace web_test {

namespace fs = std::filesystem;

// The bytes of a short real clip (64 x 36, 8 frames of colour), made once per process.
inline const std::string& DemoClip() {
  static const std::string bytes = [] {
    const fs::path file =
        fs::temp_directory_path() / ("longshot-web-clip-" + std::to_string(getpid()) + ".mp4");
    engine::VideoWriter writer;
    bool ok = writer.Open(file, 64, 36, 8);
    for (int i = 0; ok && i < 8; ++i)
      ok = writer.WriteFrame(std::vector<engine::Color32>(
          64 * 36, engine::Color32(static_cast<uint8_t>(30 * i), 120, 200)));
    ok = ok && writer.Close();
    std::string data;
    if (ok) {
      std::ifstream in(file, std::ios::binary);
      data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove(file);
    return data;
  }();
  return bytes;
}

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/longshot-web-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
    engine::Folders::SetDataDir(dataDir);
    ASSERT_TRUE(server.Start());
    log = std::make_unique<engine::LogCapture>();
  }
  void TearDown() override {
    EndRun();
    server.Stop();
    log.reset();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }

  // One run of the app: a world whose settings persist in the data folder, with the
  // device, data and publisher managers in it, the publisher pointing at `domain`.
  void StartRun(const std::string& domain) {
    EndRun();
    clock = std::make_shared<engine::ManualClock>(0.1);
    engine::RuntimeOptions o;
    o.clock = clock;
    o.settings = engine::SqliteSettingsStore::Open(dataDir / "settings.sqlite3");
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    kit::RegisterKitComponents(rt->Types());
    kit::RegisterAnimationComponents(rt->Types(), rt->Methods());
    Device().SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::HttpOptions http;
    http.connectTimeoutSeconds = 1;
    http.totalTimeoutSeconds = 1;
    http.maxRedirects = 3;
    rt->Service<engine::HttpClient>().SetOptions(http);
    kit = engine::Entity::Create("Kit");
    kit->SetActive(false);
    kit->AddComponent<kit::DeviceManager>();
    publish = kit->AddComponent<kit::PublishManager>();
    data = kit->AddComponent<kit::DataManager>();
    kit->SetActive(true);
    publish->domain = domain;
    publish->controllerFolder = "controller";
  }
  void EndRun() {
    if (rt) rt->Settings().Flush();
    rt.reset();
  }

  engine::Device& Device() { return rt->Service<engine::Device>(); }

  // Steps frames (a little real time apart, so that the server answers) until
  // `done` holds or `realSeconds` have passed; answers whether it held.
  bool StepUntil(const std::function<bool()>& done, double realSeconds = 10) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      rt->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Steps until `gameSeconds` of game time have passed (bounded by `realSeconds`).
  void StepFor(double gameSeconds, double realSeconds = 20) {
    const double end = rt->GetTime().time + gameSeconds;
    StepUntil([&] { return rt->GetTime().time >= end; }, realSeconds);
  }

  std::string CachePath(const std::string& name) const {
    return engine::Folders::TemporaryCachePath() + "/" + name;
  }
  // Every file below the data folder but the settings, relative, sorted.
  std::vector<std::string> FilesWritten() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dataDir)) {
      if (!entry.is_regular_file()) continue;
      std::string rel = fs::relative(entry.path(), dataDir).string();
      if (rel.rfind("settings.sqlite3", 0) != 0) files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path dataDir;
  test_server::DataServer server;
  std::unique_ptr<engine::LogCapture> log;
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Runtime> rt;
  engine::Entity* kit = nullptr;
  kit::PublishManager* publish = nullptr;
  kit::DataManager* data = nullptr;
};

}  // namespace web_test
