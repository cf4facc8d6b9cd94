/*
 * Finds a game by its exact name in Games(), and joins the names into one phrase such as "a, b or
 * c".
 */
#include "app/games.h"

namespace longshot {

const kit::GameEntry* FindGame(std::string_view name) {
  for (const kit::GameEntry* game : Games())
    if (game->name == name) return game;
  return nullptr;
}

std::string GameNames() {
  const auto& games = Games();
  std::string names;
  for (size_t i = 0; i < games.size(); ++i) {
    if (i > 0) names += i + 1 == games.size() ? " or " : ", ";
    names += games[i]->name;
  }
  return names;
}

}  // namespace longshot
