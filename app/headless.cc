#include "app/headless.h"

#include "app/bot.h"

#include <iostream>

#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/scene/scene.h"
#include "platform/sdk/analytics.h"
#include "platform/storage/settings_store.h"

namespace longshot {
namespace {

std::filesystem::path DataDirOf(const Options& o) {
  return o.dataDir.empty() ? engine::Folders::DefaultDataDir() : o.dataDir;
}

// After the last stage asked for, the run goes on until the next stage has
// started (its Start line is part of the record), or for a few seconds.
constexpr double kAfterLastStageSeconds = 10;

int CompletedStages(const engine::Analytics& analytics, bool& startedAfter) {
  int n = 0;
  startedAfter = false;
  for (const auto& e : analytics.Events()) {
    if (e.status == engine::ProgressionStatus::Complete) {
      ++n;
      startedAfter = false;
    } else if (e.status == engine::ProgressionStatus::Start) {
      startedAfter = true;
    }
  }
  return n;
}

}  // namespace

int DumpSettings(const Options& options) {
  auto dir = DataDirOf(options);
  engine::Folders::SetDataDir(dir);
  auto store = engine::OpenSettings(dir);
  for (const auto& e : store->All())
    std::cout << e.key << '\t' << engine::SettingsTypeName(e.type) << '\t' << e.text << '\n';
  return 0;
}

int RunHeadless(const Options& options) {
  auto dir = DataDirOf(options);
  engine::Folders::SetDataDir(dir);
  if (!engine::files::CreateDirectories(dir)) {
    std::cerr << "longshot: cannot create the data folder " << dir << "\n";
    return 1;
  }
  engine::RuntimeOptions ro;
  ro.clock = std::make_shared<engine::ManualClock>(1.0 / 60.0);
  ro.settings = engine::OpenSettings(dir);
  engine::Runtime runtime(std::move(ro));
  runtime.Service<engine::Screen>().SetSize(options.width, options.height);
  if (options.seed) engine::Random::Shared().Seed(*options.seed);
  // Made before the Input service, so what the bot feeds lands in the same frame.
  Bot& bot = runtime.Service<Bot>();
  if (!options.bot.empty()) {
    auto plan = ParseBotPlan(options.bot);
    if (!plan) {
      std::cerr << "longshot: unknown bot strategy \"" << options.bot << "\"\n";
      return 2;
    }
    bot.Configure(*plan, options.seed);
  }
  RegisterEverything(runtime);
  runtime.Service<engine::Analytics>().SetPrintEvents(true);

  if (!runtime.Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single)) return 1;
  bool focused = false;
  auto& analytics = runtime.Service<engine::Analytics>();
  double doneAt = -1;
  while (!runtime.QuitRequested()) {
    runtime.Step();
    if (options.stages > 0) {
      bool startedAfter = false;
      if (CompletedStages(analytics, startedAfter) >= options.stages) {
        if (doneAt < 0) doneAt = runtime.GetTime().time;
        if (startedAfter || runtime.GetTime().time - doneAt >= kAfterLastStageSeconds) break;
      }
    }
    if (!focused) {
      runtime.SendAppFocus(true);
      focused = true;
    }
    if (options.maxSeconds >= 0 && runtime.GetTime().time + 1e-9 >= options.maxSeconds) break;
  }
  runtime.SendAppQuit();
  engine::Log::Info("longshot: stopped after " + std::to_string(runtime.GetTime().frameCount) +
                    " frames");
  if (bot.IsConfigured())
    engine::Log::Info("longshot: the bot fired " + std::to_string(bot.ShotsFired()) + " shots (" +
                      std::to_string(bot.AimedShots()) + " aimed) and tapped restart " +
                      std::to_string(bot.RestartTaps()) + " times");
  return 0;
}

}  // namespace longshot
