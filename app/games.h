// The games the programs run: the table games/games.txt lists (one game's
// namespace a line), each game's entry (NAMESPACE::Game(), kit/game/game_entry.h)
// kept in its own folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/game/game_entry.h"

namespace longshot {

// In the order games/games.txt lists them; the first is the default game.
const std::vector<const kit::GameEntry*>& Games();
// Null for a name no game has.
const kit::GameEntry* FindGame(std::string_view name);
// "sniper, template and starter".
std::string GameNames();

}  // namespace longshot
