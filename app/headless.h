// The headless runner: the real game on a fixed 60-frames-per-second clock,
// with no window and no audio device.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "kit/game/game_entry.h"

namespace engine {
class Clock;
class Runtime;
class SceneOperation;
}  // namespace engine

namespace longshot {

// Who a game is, from its build.json: "product" (the logo, the quit dialog, the window
// title), "dataFolder" (its folder below the user's data folder: its own settings and
// caches) and "icon" (a PNG below its content folder, the window's icon).
struct GameIdentity {
  std::string product;
  std::string dataFolder;
  std::filesystem::path icon;  // absolute; empty for none
};

// The game --game chose, where its content lies, and its identity.
struct ChosenGame {
  const kit::GameEntry* entry = nullptr;
  std::filesystem::path contentDir;
  std::filesystem::path kitContentDir;
  GameIdentity identity;
};

// Null, with the reason in `error`, for an unknown game or a build.json whose identity
// cannot be used.
std::optional<ChosenGame> ChooseGame(const Options& options, std::string& error);

// One run of the game, set up the same way by the headless and the window runner.
struct GameSession {
  std::unique_ptr<engine::Runtime> runtime;
  ChosenGame game;
  kit::GameBot* bot = nullptr;
  // The load of the first scene; a failed one ends the run with status 1.
  std::shared_ptr<engine::SceneOperation> firstScene;
  int exitStatus = 0;
};

// Opens the data folder and its settings, makes the world on `clock` with a
// screen of the options' size, seeds the generator, configures the bot,
// registers everything and starts loading the first scene. Null after a
// message on standard error; `status` then holds the exit status.
std::unique_ptr<GameSession> StartGame(const Options& options, std::shared_ptr<engine::Clock> clock,
                                       int& status);
// Called after each frame: whether the run is over (a quit request,
// --max-seconds, --stages, a first scene that failed to load: exitStatus 1).
bool RunIsOver(const Options& options, GameSession& session);
// Sends the quit moment and logs the summary of the run.
void EndGame(GameSession& session);

// Registers every component type and method of the sniper game (the kit's, the
// spine's, the game's and the SDK hooks).
void RegisterEverything(engine::Runtime& runtime);

// Runs until --max-seconds of game time, a quit request, or --stages; answers the exit status.
int RunHeadless(const Options& options);

// Prints every stored setting as key<TAB>type<TAB>value, sorted by key, changing nothing in the
// data folder; 1 after a line on standard error when there are no settings to read.
int DumpSettings(const Options& options);

// Prints the content schema of the chosen game's world (platform/scene/schema.h) as Markdown.
int ListTypes(const Options& options);

}  // namespace longshot
