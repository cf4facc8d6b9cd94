/*
 * Turns the program's options into a running game and steps it without a window. ChooseGame
 * settles the entry, the content folders and the identity first, because the default data folder
 * is named by that identity; StartGame builds the world from them, while DumpSettings and
 * ListTypes use the same choice without starting a run. Whoever holds a session calls RunIsOver
 * after each frame and EndGame once at the end, as RunHeadless does. Failures come back as a
 * status: 2 when the choice of game, bot or script is refused, 1 when the folder, the settings,
 * the types or the first scene fail.
 */
#include "app/headless.h"

#include "app/games.h"
#include "app/input_script.h"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>

#include "kit/services/publish_manager.h"
#include "platform/core/folders.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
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
std::filesystem::path DataDirOf(const Options& o, const GameIdentity& identity) {
  if (o.dataDir.empty()) return engine::Folders::DefaultDataDir(identity.dataFolder);
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(o.dataDir, ec);
  if (ec) return o.dataDir;
  dir = dir.lexically_normal();
  // A trailing separator leaves the path without a last name, so it is dropped: "/tmp/run/"
  // becomes "/tmp/run".
  return dir.has_filename() ? dir : dir.parent_path();
}

// One name, no separator, no "." or "..": it is appended to the user's data folder.
bool PlainFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, the bytes of a non-ASCII UTF-8 name are negative; without the cast
    // they would count as control characters and be refused.
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < ' ' || c == 127;
  });
}

// The entry's name fills both texts first, so a build.json may leave out "product" or
// "dataFolder"; a key that is present must hold a non-empty string. After false, `identity` may be
// half filled and must not be used.
bool ReadIdentity(const std::filesystem::path& contentDir, const kit::GameEntry& entry,
                  GameIdentity& identity, std::string& error) {
  const std::filesystem::path file = contentDir / "build.json";
  identity.product = entry.name;
  identity.dataFolder = entry.name;
  std::string text, why;
  if (!engine::ReadFileText(file, 1u << 20, text, why)) {
    error = "the game \"" + entry.name + "\" has no build list: " + why;
    return false;
  }
  // With exceptions off, broken JSON parses to a discarded value, which is no object either, so it
  // ends in the same message as a top-level array.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) {
    error = file.string() + ": not a JSON object";
    return false;
  }
  auto field = [&](const char* key, std::string& out) {
    auto it = json.find(key);
    if (it == json.end()) return true;
    if (!it->is_string() || it->get<std::string>().empty()) {
      error = file.string() + ": \"" + key + "\" needs a text";
      return false;
    }
    out = it->get<std::string>();
    return true;
  };
  std::string icon;
  if (!field("product", identity.product) || !field("dataFolder", identity.dataFolder) ||
      !field("icon", icon))
    return false;
  // Checked after the defaults and the file are merged, so an entry name that serves as the folder
  // has to pass too.
  if (!PlainFolderName(identity.dataFolder)) {
    error = file.string() + ": \"dataFolder\" needs one folder name, not " +
            engine::ShortJson(identity.dataFolder);
    return false;
  }
  if (!icon.empty()) {
    // The check compares path texts: below "/g/content", the icon "../x.png" normalizes to
    // "/g/x.png", whose relative form "../x.png" is refused. An absolute icon replaces the content
    // folder in the join, so it passes only if it points back inside.
    const std::filesystem::path path = (contentDir / icon).lexically_normal();
    const std::string relative = path.lexically_relative(contentDir.lexically_normal()).string();
    if (relative.empty() || relative.starts_with("..")) {
      error = file.string() + ": \"icon\" leaves the content folder";
      return false;
    }
    identity.icon = std::filesystem::absolute(path);
  }
  return true;
}

// A game's folder in a content root: "content" and "content/..." name the root and folders
// in it; any other folder sits beside the root (as a maker's games/NAME/content does).
std::filesystem::path GameContentDir(const std::filesystem::path& root, const std::string& folder) {
  // With the root "/srv/content", "content/a" gives "/srv/content/a" and "games/b/content" gives
  // "/srv/games/b/content". The first component is compared whole, so a folder "contents" does not
  // count as the root.
  const std::filesystem::path relative(folder);
  auto part = relative.begin();
  if (part == relative.end() || *part != "content")
    return (root.parent_path() / relative).lexically_normal();
  std::filesystem::path inside = root;
  for (++part; part != relative.end(); ++part) inside /= *part;
  return inside.lexically_normal();
}

}  // namespace

// Without a game in the options the first of Games() is taken, so that table must not be empty.
// The result points to the table's entry and does not own it.
std::optional<ChosenGame> ChooseGame(const Options& options, std::string& error) {
  ChosenGame chosen;
  chosen.entry = options.game.empty() ? Games().front() : FindGame(options.game);
  if (chosen.entry == nullptr) {
    error = "no game is named \"" + options.game + "\" (there are " + GameNames() + ")";
    return std::nullopt;
  }
  // The content root: --content-dir, else the one installed or built beside the program.
  const std::filesystem::path contentRoot =
      options.contentDir.empty() ? engine::DefaultContentDir() : options.contentDir;
  chosen.contentDir = GameContentDir(contentRoot, chosen.entry->contentFolder);
  chosen.kitContentDir = contentRoot / "kit";
  if (!ReadIdentity(chosen.contentDir, *chosen.entry, chosen.identity, error)) return std::nullopt;
  return chosen;
}

// Reads the file directly, without making a Runtime or the data folder. Messages go to standard
// error, which keeps standard output to the settings alone.
int DumpSettings(const Options& options) {
  std::string why;
  auto game = ChooseGame(options, why);
  if (!game) {
    std::cerr << "longshot: " << why << "\n";
    return 2;
  }
  const auto entries =
      engine::ReadSettingsFile(DataDirOf(options, game->identity) / "settings.sqlite3", why);
  if (!entries) {
    std::cerr << "longshot: no settings to show: " << why << "\n";
    return 1;
  }
  for (const auto& e : *entries)
    std::cout << e.key << '\t' << engine::SettingsTypeName(e.type) << '\t' << e.text << '\n';
  return 0;
}

int ListTypes(const Options& options) {
  std::string error;
  auto game = ChooseGame(options, error);
  if (!game) {
    std::cerr << "longshot: " << error << "\n";
    return 2;
  }
  // This world exists only to have types registered in it: no data folder is set, no settings are
  // opened and no scene is loaded.
  engine::RuntimeOptions ro;
  ro.contentDir = game->contentDir;
  ro.fallbackContentDirs = {game->kitContentDir};
  ro.readBuildList = false;
  engine::Runtime runtime(std::move(ro));
  engine::RegisterEngineComponents(runtime);
  game->entry->registerTypes(runtime);
  std::cout << engine::SchemaText(engine::DescribeTypes(runtime.Types(), &runtime.Layers()));
  return 0;
}

// The order counts: the data folder is set and created before the settings in it are opened, and
// the types are registered before the scene that needs them starts to load. An early return once
// the session exists destroys it together with the world it owns.
std::unique_ptr<GameSession> StartGame(const Options& options, std::shared_ptr<engine::Clock> clock,
                                       int& status) {
  std::string error;
  auto game = ChooseGame(options, error);
  if (!game) {
    std::cerr << "longshot: " << error << "\n";
    status = 2;
    return nullptr;
  }
  auto dir = DataDirOf(options, game->identity);
  engine::Folders::SetDataDir(dir);
  if (!engine::files::CreateDirectories(dir)) {
    std::cerr << "longshot: cannot create the data folder " << dir << "\n";
    status = 1;
    return nullptr;
  }
  engine::Log::Info("longshot: the game keeps its settings, analytics and screenshots in " +
                    dir.string() + " and reads its content from " + game->contentDir.string());
  engine::RuntimeOptions ro;
  ro.clock = std::move(clock);
  ro.settings = engine::OpenSettings(dir);
  ro.contentDir = game->contentDir;
  ro.fallbackContentDirs.clear();
  // A game whose content folder is the kit's own needs no fallback, which would only search the
  // same folder twice.
  if (game->kitContentDir != game->contentDir)
    ro.fallbackContentDirs.push_back(game->kitContentDir);
  auto session = std::make_unique<GameSession>();
  session->game = *game;
  session->runtime = std::make_unique<engine::Runtime>(std::move(ro));
  engine::RegisterEngineComponents(*session->runtime);
  engine::Runtime& runtime = *session->runtime;
  runtime.Service<engine::Screen>().SetSize(options.width, options.height);
  runtime.Service<engine::Device>().SetProductName(game->identity.product);
  // This seeds the shared generator; the bot is handed the same seed for its own further down.
  // Without a seed the shared one is left as it is.
  if (options.seed) engine::Random::Shared().Seed(*options.seed);
  // Fetched even when no bot play is asked for, because RunIsOver and EndGame call it through the
  // session.
  kit::GameBot& bot = game->entry->bot(runtime);
  session->bot = &bot;
  if (!options.bot.empty() && !bot.Configure(options.bot, options.seed, error)) {
    std::cerr << "longshot: " << error << "\n";
    status = 2;
    return nullptr;
  }
  if (!options.script.empty()) {
    auto steps = ParseInputScript(options.script, error);
    if (!steps) {
      std::cerr << "longshot: " << error << "\n";
      status = 2;
      return nullptr;
    }
    runtime.Service<InputScript>().Load(std::move(*steps));
  }
  game->entry->registerTypes(runtime);
  // Stops before any scene loads, naming just the first type that was refused.
  if (const auto& refused = runtime.Types().Refused(); !refused.empty()) {
    std::cerr << "longshot: the game \"" << game->entry->name << "\" registers the type \""
              << refused.front() << "\" twice\n";
    status = 1;
    return nullptr;
  }
  kit::PublishManager::SetDomainForRun(options.dataServer);
  runtime.Service<engine::Analytics>().SetPrintEvents(true);
  // Null means the load could not even start. A load that fails later is found by RunIsOver, so
  // status 0 here does not yet mean the scene is there.
  session->firstScene = runtime.Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single);
  if (!session->firstScene) {
    std::cerr << "longshot: the first scene of the game \"" << game->entry->name
              << "\" cannot be loaded (see the log above)\n";
    status = 1;
    return nullptr;
  }
  status = 0;
  return session;
}

bool RunIsOver(const Options& options, GameSession& session) {
  engine::Runtime& runtime = *session.runtime;
  if (runtime.QuitRequested()) return true;
  if (session.firstScene && session.firstScene->IsDone() && session.firstScene->failed) {
    std::cerr << "longshot: the first scene of the game \"" << session.game.entry->name
              << "\" failed to load (see the log above)\n";
    // Dropping the operation means a further call would not report the same failure again;
    // exitStatus keeps the result.
    session.firstScene.reset();
    session.exitStatus = 1;
    return true;
  }
  if (options.stages > 0 && session.bot->RoundsDone(runtime, options.stages)) return true;
  // A negative limit means none, and 0 ends the run after its first frame. The 1e-9 absorbs
  // rounding: if sixty steps of 1/60 add up to a hair under 1, a limit of 1 still ends there and
  // not a frame later.
  return options.maxSeconds >= 0 && runtime.GetTime().time + 1e-9 >= options.maxSeconds;
}

// The session must still own its runtime here, since both the quit moment and the bot's summary
// need it.
void EndGame(GameSession& session) {
  engine::Runtime& runtime = *session.runtime;
  runtime.SendAppQuit();
  engine::Log::Info("longshot: stopped after " + std::to_string(runtime.GetTime().frameCount) +
                    " frames");
  if (const std::string summary = session.bot->Summary(); !summary.empty())
    engine::Log::Info("longshot: " + summary);
}

int RunHeadless(const Options& options) {
  int status = 0;
  // Game time moves 1/60 s a frame whatever the real time spent, so 600 frames make 10 seconds of
  // play.
  auto session = StartGame(options, std::make_shared<engine::ManualClock>(1.0 / 60.0), status);
  if (!session) return status;
  engine::Runtime& runtime = *session->runtime;
  bool focused = false;
  while (!runtime.QuitRequested()) {
    runtime.Step();
    // Focus is sent once, after the first frame has run.
    if (!focused) {
      runtime.SendAppFocus(true);
      focused = true;
    }
    if (RunIsOver(options, *session)) break;
  }
  EndGame(*session);
  return session->exitStatus;
}

}  // namespace longshot
