// The sniper game's entry: its content is the content root itself.
#include "app/bot.h"
#include "app/headless.h"
#include "kit/game/game_entry.h"

namespace sniper {

const kit::GameEntry& Game() {
  static const kit::GameEntry entry{
      "sniper",
      "the sniper game (the default)",
      "content",
      &longshot::RegisterEverything,
      [](engine::Runtime& runtime) -> kit::GameBot& { return runtime.Service<longshot::Bot>(); },
      [](const std::string& strategy, std::string& error) {
        if (longshot::ParseBotPlan(strategy)) return true;
        error = "--bot needs perfect, miss or mixed:P with P from 0 to 1, not \"" + strategy + "\"";
        return false;
      }};
  return entry;
}

}  // namespace sniper
