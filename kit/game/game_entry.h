// GameEntry: what the programs need to run one game of the kit. Each game keeps
// its entry in its own folder (its NAMESPACE::Game()), and games/games.txt lists
// the games, one namespace a line; the programs read that table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/runtime.h"

namespace kit {

// The game's built-in player: a service of the world that feeds the input as a
// person would (SubsystemOrder::Feed), so it plays through the real input path.
class GameBot : public engine::Subsystem {
 public:
  engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Feed; }
  // Takes the --bot strategy (and --seed); false, with the reason in `error`, for a
  // strategy this bot does not play. Until configured the bot does nothing.
  virtual bool Configure(const std::string& strategy, std::optional<uint64_t> seed,
                         std::string& error) = 0;
  virtual bool IsConfigured() const = 0;
  // Asked after every frame, configured or not: whether `rounds` rounds (stages,
  // levels) have been played to their end, so a --stages run may stop.
  virtual bool RoundsDone(engine::Runtime& runtime, int rounds) = 0;
  // One line for the log at the end of a run; empty for none.
  virtual std::string Summary() const = 0;
};

struct GameEntry {
  // What --game takes.
  std::string name;
  // One line for --help.
  std::string description;
  // The game's content folder, relative to the folder that holds the content root
  // ("content" for the root itself); the kit's own content is searched after it.
  std::string contentFolder;
  // Registers every component type and method the game's content names: the kit's
  // (RegisterKit) and the game's own, nothing of another game.
  void (*registerTypes)(engine::Runtime& runtime) = nullptr;
  // The game's bot, made as a service of the world.
  GameBot& (*bot)(engine::Runtime& runtime) = nullptr;
  // Whether the bot plays the --bot STRATEGY, asked when the command line is read (the
  // reason in `error` when not); null: the bot answers when it is configured.
  bool (*checkBot)(const std::string& strategy, std::string& error) = nullptr;
};

// Registers the kit's component types and methods (services, common UI, animations,
// world parts) into the world.
void RegisterKit(engine::Runtime& runtime);

}  // namespace kit
