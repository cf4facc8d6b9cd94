// Bot: the built-in player. Each frame, before the engine reads input, it
// looks at the game (targets, camera, physics, interface views) and feeds the
// mouse of the Input service as a person's finger would: press to raise the
// scope, drag to aim, release to fire, and tap the restart button after a loss.
// It never moves the camera or changes game state itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"

class HumanBehaviour;

namespace longshot {

enum class BotStrategy { Perfect, Miss, Mixed };

struct BotPlan {
  BotStrategy strategy = BotStrategy::Perfect;
  // For Mixed: the chance that a shot is aimed at a target.
  double hitProbability = 1;
};

// "perfect", "miss" or "mixed:P" with P from 0 to 1; nothing otherwise.
std::optional<BotPlan> ParseBotPlan(const std::string& text);

class Bot : public engine::Subsystem {
 public:
  engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Feed; }
  // Largest mouse movement of one frame, in pixels.
  static constexpr float kMaxStepPixels = 6;
  // Frames to wait for a press, an aim or a restart before giving up on it.
  static constexpr int kPressTimeoutFrames = 30;
  static constexpr int kAimTimeoutFrames = 300;
  static constexpr int kRestartRetryFrames = 120;
  // Frames the failure view shows before the bot taps restart, as a player reads it.
  static constexpr int kReadFailureFrames = 45;

  // Made as a service. It feeds the input before the Input service reads it
  // (SubsystemOrder::Feed), so what it does lands in the same frame.
  explicit Bot(engine::Runtime& runtime);

  // Without a seed the bot's generator keeps its clock seed.
  void Configure(BotPlan plan, std::optional<uint64_t> seed);
  // Until configured the bot does nothing.
  bool IsConfigured() const { return configured_; }

  void ReadInput(engine::Runtime& runtime) override;

  int ShotsFired() const { return shots_; }
  int AimedShots() const { return aimedShots_; }
  int RestartTaps() const { return restartTaps_; }

 private:
  enum class State { Idle, Raising, Aiming, Restarting, AfterRestart };

  void Idle();
  void Raising();
  void Aiming();
  void Restarting();

  bool StartShot();
  void AimAt(HumanBehaviour& target);
  void AimAway();
  void Drag(engine::Vec2 pixels);
  void Release();
  HumanBehaviour* ChooseTarget();
  // The living target the shot through the screen centre would hit now, or the
  // dead one; none for scenery or sky. `anything` tells whether something was hit.
  HumanBehaviour* UnderCrosshair(bool& anything);
  bool RigAtRest();
  std::optional<engine::Vec2> FreePressPoint();
  std::optional<engine::Vec2> RestartButtonPoint();

  engine::Runtime& runtime_;
  BotPlan plan_;
  engine::Random random_;
  bool configured_ = false;
  State state_ = State::Idle;
  int frames_ = 0;        // in the current state
  int failedFrames_ = 0;  // the failure view has been up this long
  bool aimed_ = false;    // the current shot is meant to hit
  engine::Ref<HumanBehaviour> target_;
  engine::Vec2 mouse_{0, 0};
  bool pressed_ = false;
  engine::Vec3 lastAngles_{0, 0, 0};
  int stuckFrames_ = 0;
  float awaySign_ = 1;
  int shots_ = 0;
  int aimedShots_ = 0;
  int restartTaps_ = 0;
};

}  // namespace longshot
