// Bot: the game's built-in player. Once the button can be reached (the logo gone) it
// taps it through the real input path, one press and release every few frames.
#pragma once

#include <optional>
#include <string>

#include "kit/game/game_entry.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace starter {

class Tapper;

class Bot : public kit::GameBot {
 public:
  explicit Bot(engine::Runtime& runtime) : runtime_(runtime) {}

  // Only "perfect": it taps as fast as a player could.
  bool Configure(const std::string& strategy, std::optional<uint64_t> seed,
                 std::string& error) override;
  bool IsConfigured() const override { return configured_; }
  bool RoundsDone(engine::Runtime& runtime, int rounds) override;
  std::string Summary() const override;

  void ReadInput(engine::Runtime& runtime) override;

 private:
  Tapper* FindTapper();

  engine::Runtime& runtime_;
  bool configured_ = false;
  engine::Ref<Tapper> tapper_;
  bool pressed_ = false;
  engine::Vec2 point_{0, 0};
  int frames_ = 0;
};

}  // namespace starter
