#include "app/headless.h"

#include <iostream>

#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/sdk/analytics.h"
#include "platform/scene/scene.h"
#include "platform/storage/settings_store.h"

namespace longshot {
namespace {

std::filesystem::path DataDirOf(const Options& o) {
  return o.dataDir.empty() ? engine::Folders::DefaultDataDir() : o.dataDir;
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
  RegisterEverything(runtime);
  runtime.Service<engine::Analytics>().SetPrintEvents(true);

  if (!runtime.Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single)) return 1;
  bool focused = false;
  while (!runtime.QuitRequested()) {
    runtime.Step();
    if (!focused) {
      runtime.SendAppFocus(true);
      focused = true;
    }
    if (options.maxSeconds >= 0 && runtime.GetTime().time + 1e-9 >= options.maxSeconds) break;
  }
  runtime.SendAppQuit();
  engine::Log::Info("longshot: stopped after " + std::to_string(runtime.GetTime().frameCount) +
                    " frames");
  return 0;
}

}  // namespace longshot
