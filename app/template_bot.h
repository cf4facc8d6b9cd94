// TemplateBot: the built-in player of the template game. Each frame, before the
// engine reads input, it looks at the loop's screens and the runner and feeds the
// mouse as a finger would: it taps the title's start button, holds the virtual
// joystick and leans it towards the next point of the level's path, and taps the
// next button on the win and fail screens. It also counts the levels won, with or
// without a strategy, for --stages.
#pragma once

#include <optional>
#include <string>

#include "kit/game/game_entry.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"

namespace tmpl {
class MainScene;
class Runner;
class Stage;
}  // namespace tmpl

namespace longshot {

class TemplateBot : public kit::GameBot {
 public:
  // Frames a screen is shown before the bot taps its button, as a player reads it.
  static constexpr int kReadFrames = 40;
  // Close enough to a path point to head for the next one (world units on the ground).
  static constexpr float kReachedDistance = 0.3f;

  explicit TemplateBot(engine::Runtime& runtime) : runtime_(runtime) {}

  // Only "perfect" plays this game (it makes no random choice, so a seed changes
  // nothing); answers false for anything else.
  bool Configure(const std::string& strategy, std::optional<uint64_t> seed,
                 std::string& error) override;
  bool IsConfigured() const override { return configured_; }
  // Levels won.
  bool RoundsDone(engine::Runtime&, int rounds) override { return wins_ >= rounds; }
  std::string Summary() const override;

  void ReadInput(engine::Runtime& runtime) override;

  int LevelsWon() const { return wins_; }
  int LevelsLost() const { return losses_; }
  int Taps() const { return taps_; }

 private:
  enum class Screen { None, Title, Play, Win, Fail };

  tmpl::MainScene* FindMainScene();
  Screen Showing(tmpl::MainScene& main) const;
  void Tap(std::optional<engine::Vec2> point);
  void Steer(tmpl::MainScene& main);
  void Release();

  engine::Runtime& runtime_;
  bool configured_ = false;
  engine::Ref<tmpl::MainScene> main_;
  Screen last_ = Screen::None;
  int frames_ = 0;  // on the current screen
  bool pressed_ = false;
  engine::Vec2 mouse_{0, 0};
  engine::Vec2 stickCentre_{0, 0};
  engine::Ref<tmpl::Runner> runner_;
  engine::Ref<tmpl::Stage> stage_;
  size_t nextPoint_ = 0;
  int wins_ = 0;
  int losses_ = 0;
  int taps_ = 0;
};

}  // namespace longshot
