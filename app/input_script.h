// InputScript: a fixed sequence of a player's presses for runs that must show
// one path through the game (the quit dialog, a screenshot of a dialog). Each
// step waits for its time (the unscaled clock) and then acts through the real input path, as
// the bot does: "back" presses and releases the back key (Escape), any other
// word taps the shown button of that name with the mouse once it can be reached.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/runtime.h"

namespace longshot {

struct ScriptStep {
  double time = 0;     // seconds of the unscaled clock
  std::string action;  // "back" or a button's entity name
};

// "T=ACTION[,T=ACTION…]" with times that do not go back; nothing after filling `error`.
std::optional<std::vector<ScriptStep>> ParseInputScript(const std::string& text,
                                                        std::string& error);

class InputScript : public engine::Subsystem {
 public:
  engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Feed; }
  // A tap waits this long (game seconds) for its button before it is given up.
  static constexpr double kButtonWaitSeconds = 10;

  explicit InputScript(engine::Runtime& runtime);

  void Load(std::vector<ScriptStep> steps);
  bool Done() const { return next_ >= steps_.size() && !holding_; }

  void ReadInput(engine::Runtime& runtime) override;

 private:
  engine::Runtime& runtime_;
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  // A key or button held since the last frame, released in this one.
  bool holding_ = false;
  bool holdingKey_ = false;
  engine::Vec2 mouse_{0, 0};
};

}  // namespace longshot
