// The game's entry: what --game starter runs (games/games.txt lists it).
#include "games/starter/bot.h"
#include "games/starter/tapper.h"
#include "kit/game/game_entry.h"
#include "platform/core/registry.h"
#include "platform/input/input.h"

namespace starter {
namespace {

void RegisterTypes(engine::Runtime& runtime) {
  kit::RegisterKit(runtime);
  runtime.Types().Register<Tapper>("Tapper");
  // Content binds the button's click by this string, so renaming it here breaks the binding there.
  runtime.Methods().Register<&Tapper::Tap>("Tapper.Tap");
  runtime.Service<engine::Input>();
}

kit::GameBot& MakeBot(engine::Runtime& runtime) {
  return runtime.Service<Bot>();
}

}  // namespace

const kit::GameEntry& Game() {
  // Built once on the first call; every caller shares the same entry.
  static const kit::GameEntry entry = [] {
    kit::GameEntry game;
    game.name = "starter";
    // The "five" is plain text that matches the default of tapsToWin; change both together.
    game.description = "Starter: tap the button, five taps a round";
    game.contentFolder = "games/starter/content";
    game.registerTypes = &RegisterTypes;
    game.bot = &MakeBot;
    return game;
  }();
  return entry;
}

}  // namespace starter
