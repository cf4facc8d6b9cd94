#include "app/headless.h"

#include "app/bot.h"
#include "app/input_script.h"
#include "app/template_bot.h"

#include <iostream>

#include "kit/services/publish_manager.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/register_engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/schema.h"
#include "platform/sdk/analytics.h"
#include "platform/storage/settings_store.h"

namespace longshot {
namespace {

// Absolute once, here: the cache paths built on it go to the video player, which opens
// absolute paths only, and a later change of the working folder cannot move it.
std::filesystem::path DataDirOf(const Options& o) {
  if (o.dataDir.empty()) return engine::Folders::DefaultDataDir();
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(o.dataDir, ec);
  if (ec) return o.dataDir;
  dir = dir.lexically_normal();
  return dir.has_filename() ? dir : dir.parent_path();
}

// The content root (--content-dir, else the one beside the program), and the chosen game's
// folder in it.
std::filesystem::path ContentDirOf(const Options& o) {
  std::filesystem::path root = o.contentDir.empty() ? engine::DefaultContentDir() : o.contentDir;
  return o.game == "template" ? root / "template" : root;
}

// After the last stage asked for, the run goes on until the next stage has
// started (its Start line is part of the record), or for a few seconds.
constexpr double kAfterLastStageSeconds = 10;

int CompletedStages(const engine::Analytics& analytics, bool& startedAfter) {
  using engine::ProgressionStatus;
  startedAfter = analytics.LastSent(ProgressionStatus::Start) >
                 analytics.LastSent(ProgressionStatus::Complete);
  return static_cast<int>(analytics.SentCount(ProgressionStatus::Complete));
}

bool FirstSceneFailed(const GameSession& session) {
  return session.firstScene != nullptr && session.firstScene->IsDone() &&
         session.firstScene->failed;
}

}  // namespace

int DumpSettings(const Options& options) {
  std::string why;
  const auto entries = engine::ReadSettingsFile(DataDirOf(options) / "settings.sqlite3", why);
  if (!entries) {
    std::cerr << "longshot: no settings to show: " << why << "\n";
    return 1;
  }
  for (const auto& e : *entries)
    std::cout << e.key << '\t' << engine::SettingsTypeName(e.type) << '\t' << e.text << '\n';
  return 0;
}

int ListTypes(const Options& options) {
  engine::RuntimeOptions ro;
  ro.contentDir = ContentDirOf(options);
  ro.readBuildList = false;
  engine::Runtime runtime(std::move(ro));
  engine::RegisterEngineComponents(runtime);
  RegisterEverything(runtime);
  std::cout << engine::SchemaText(engine::DescribeTypes(runtime.Types(), &runtime.Layers()));
  return 0;
}

std::unique_ptr<GameSession> StartGame(const Options& options, std::shared_ptr<engine::Clock> clock,
                                       int& status) {
  auto dir = DataDirOf(options);
  engine::Folders::SetDataDir(dir);
  if (!engine::files::CreateDirectories(dir)) {
    std::cerr << "longshot: cannot create the data folder " << dir << "\n";
    status = 1;
    return nullptr;
  }
  engine::RuntimeOptions ro;
  ro.contentDir = ContentDirOf(options);
  engine::Log::Info("longshot: the game keeps its settings, analytics and screenshots in " +
                    dir.string() + " and reads its content from " + ro.contentDir.string());
  ro.clock = std::move(clock);
  ro.settings = engine::OpenSettings(dir);
  const bool templateGame = options.game == "template";
  auto session = std::make_unique<GameSession>();
  session->runtime = std::make_unique<engine::Runtime>(std::move(ro));
  engine::RegisterEngineComponents(*session->runtime);
  engine::Runtime& runtime = *session->runtime;
  runtime.Service<engine::Screen>().SetSize(options.width, options.height);
  if (options.seed) engine::Random::Shared().Seed(*options.seed);
  Bot& bot = runtime.Service<Bot>();
  session->bot = &bot;
  if (templateGame) {
    session->templateBot = &runtime.Service<TemplateBot>();
    if (!options.bot.empty() && !session->templateBot->Configure(options.bot)) {
      std::cerr << "longshot: the template game's bot plays \"perfect\" only, not \"" << options.bot
                << "\"\n";
      status = 2;
      return nullptr;
    }
  } else if (!options.bot.empty()) {
    auto plan = ParseBotPlan(options.bot);
    if (!plan) {
      std::cerr << "longshot: unknown bot strategy \"" << options.bot << "\"\n";
      status = 2;
      return nullptr;
    }
    bot.Configure(*plan, options.seed);
  }
  if (!options.script.empty()) {
    std::string error;
    auto steps = ParseInputScript(options.script, error);
    if (!steps) {
      std::cerr << "longshot: " << error << "\n";
      status = 2;
      return nullptr;
    }
    runtime.Service<InputScript>().Load(std::move(*steps));
  }
  RegisterEverything(runtime);
  PublishManager::SetDomainForRun(options.dataServer);
  runtime.Service<engine::Analytics>().SetPrintEvents(true);
  session->firstScene = runtime.Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single);
  if (!session->firstScene) {
    status = 1;
    return nullptr;
  }
  status = 0;
  return session;
}

bool RunIsOver(const Options& options, GameSession& session) {
  engine::Runtime& runtime = *session.runtime;
  if (runtime.QuitRequested() || FirstSceneFailed(session)) return true;
  if (options.stages > 0 && session.templateBot != nullptr) {
    if (session.templateBot->LevelsWon() >= options.stages) return true;
  } else if (options.stages > 0) {
    bool startedAfter = false;
    if (CompletedStages(runtime.Service<engine::Analytics>(), startedAfter) >= options.stages) {
      if (session.stagesDoneAt < 0) session.stagesDoneAt = runtime.GetTime().time;
      if (startedAfter || runtime.GetTime().time - session.stagesDoneAt >= kAfterLastStageSeconds)
        return true;
    }
  }
  return options.maxSeconds >= 0 && runtime.GetTime().time + 1e-9 >= options.maxSeconds;
}

int EndGame(GameSession& session) {
  engine::Runtime& runtime = *session.runtime;
  runtime.SendAppQuit();
  engine::Log::Info("longshot: stopped after " + std::to_string(runtime.GetTime().frameCount) +
                    " frames");
  if (const TemplateBot* t = session.templateBot; t != nullptr && t->IsConfigured())
    engine::Log::Info("longshot: the bot won " + std::to_string(t->LevelsWon()) + " and lost " +
                      std::to_string(t->LevelsLost()) + " levels");
  const Bot& bot = *session.bot;
  if (bot.IsConfigured())
    engine::Log::Info("longshot: the bot fired " + std::to_string(bot.ShotsFired()) + " shots (" +
                      std::to_string(bot.AimedShots()) + " aimed) and tapped restart " +
                      std::to_string(bot.RestartTaps()) + " times, hint " +
                      std::to_string(bot.HintTaps()) + " times, settings " +
                      std::to_string(bot.SettingsVisits()) + " times, next " +
                      std::to_string(bot.NextTaps()) + " times, and answered " +
                      std::to_string(bot.DialogAnswers()) + " dialogs");
  if (FirstSceneFailed(session)) {
    std::cerr << "longshot: the first scene of " << runtime.ContentDir().string()
              << " did not load (the errors above say why)\n";
    return 1;
  }
  return 0;
}

int RunHeadless(const Options& options) {
  int status = 0;
  auto session = StartGame(options, std::make_shared<engine::ManualClock>(1.0 / 60.0), status);
  if (!session) return status;
  engine::Runtime& runtime = *session->runtime;
  bool focused = false;
  while (!runtime.QuitRequested()) {
    runtime.Step();
    if (!focused) {
      runtime.SendAppFocus(true);
      focused = true;
    }
    if (RunIsOver(options, *session)) break;
  }
  return EndGame(*session);
}

}  // namespace longshot
