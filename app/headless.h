// The headless runner: the real game on a fixed 60-frames-per-second clock,
// with no window and no audio device.
#pragma once

#include <memory>

#include "app/options.h"

namespace engine {
class Clock;
class Runtime;
class SceneOperation;
}  // namespace engine

namespace longshot {

class Bot;
class TemplateBot;

// One run of the game, set up the same way by the headless and the window runner.
struct GameSession {
  std::unique_ptr<engine::Runtime> runtime;
  Bot* bot = nullptr;
  TemplateBot* templateBot = nullptr;  // the template game's, for --game template
  // When --stages was met (game time); negative before.
  double stagesDoneAt = -1;
  // The load of the first scene: a run whose first scene does not load ends at once.
  std::shared_ptr<engine::SceneOperation> firstScene;
};

// Opens the data folder and its settings, makes the world on `clock` with a
// screen of the options' size, seeds the generator, configures the bot,
// registers everything and starts loading the first scene. Null after a
// message on standard error; `status` then holds the exit status.
std::unique_ptr<GameSession> StartGame(const Options& options, std::shared_ptr<engine::Clock> clock,
                                       int& status);
// Called after each frame: whether the run is over (a quit request,
// --max-seconds, --stages).
bool RunIsOver(const Options& options, GameSession& session);
// Sends the quit moment and logs the summary of the run; answers the exit status: 1 after a
// line on standard error when the first scene did not load, else 0.
int EndGame(GameSession& session);

// Registers every component type, method and resource kind of the program.
void RegisterEverything(engine::Runtime& runtime);

// Runs until --max-seconds of game time, a quit request, or --stages; answers the exit status.
int RunHeadless(const Options& options);

// Prints every stored setting as key<TAB>type<TAB>value, sorted by key, changing nothing in the
// data folder; 1 after a line on standard error when there are no settings to read.
int DumpSettings(const Options& options);

// Prints the content schema of the chosen game's world (platform/scene/schema.h) as Markdown.
int ListTypes(const Options& options);

}  // namespace longshot
