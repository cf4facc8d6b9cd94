/*
 * Plays a list of timed steps as a finger or the back key would. ParseInputScript checks the whole
 * text before Load takes the steps, and ReadInput then works through them in order, pressing in
 * one call and releasing in the next.
 */
#include "app/input_script.h"

#include "app/bot.h"
#include "app/options.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace longshot {

std::optional<std::vector<ScriptStep>> ParseInputScript(const std::string& text,
                                                        std::string& error) {
  std::vector<ScriptStep> steps;
  size_t from = 0;
  // The <= lets an empty last part through to the check, so "1=back," and an empty text are
  // refused. In "1=back,2=Hint" the comma at 6 ends the first part and the second starts at 7.
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    if (comma == std::string::npos) comma = text.size();
    const std::string part = text.substr(from, comma - from);
    const size_t eq = part.find('=');
    ScriptStep step;
    if (eq == std::string::npos || !ParseNumber(std::string_view(part).substr(0, eq), step.time) ||
        step.time < 0 || eq + 1 >= part.size()) {
      error =
          "--script needs steps TIME=ACTION (ACTION back or a button's name), not \"" + part + "\"";
      return std::nullopt;
    }
    step.action = part.substr(eq + 1);
    // Equal times are allowed; such steps still run one after the other.
    if (!steps.empty() && step.time < steps.back().time) {
      error = "--script steps must not go back in time: \"" + part + "\"";
      return std::nullopt;
    }
    steps.push_back(std::move(step));
    from = comma + 1;
  }
  return steps;
}

InputScript::InputScript(engine::Runtime& runtime) : runtime_(runtime) {}

void InputScript::Load(std::vector<ScriptStep> steps) {
  steps_ = std::move(steps);
  next_ = 0;
  holding_ = false;
}

void InputScript::ReadInput(engine::Runtime&) {
  engine::Input& input = runtime_.Service<engine::Input>();
  // Nothing new starts in the call that releases, so two taps never merge into one.
  if (holding_) {
    if (holdingKey_)
      input.KeyUp(engine::KeyCode::Escape);
    else
      input.ReleaseMouse(0, mouse_);
    holding_ = false;
    return;
  }
  if (next_ >= steps_.size()) return;
  const ScriptStep& step = steps_[next_];
  // The player's clock: a dialog that holds game time must not hold the finger too.
  const double now = runtime_.GetTime().unscaledTime;
  if (now + 1e-9 < step.time) return;
  if (step.action == "back") {
    engine::Log::Info("script: the back key at " + std::to_string(now) + " s");
    input.KeyDown(engine::KeyCode::Escape);
    holding_ = holdingKey_ = true;
    ++next_;
    return;
  }
  auto point = ButtonPoint(runtime_, step.action);
  if (!point) {
    // The wait counts from the step's own time; giving up lets the later steps go on.
    if (now > step.time + kButtonWaitSeconds) {
      engine::Log::Warning("script: the button \"" + step.action + "\" never showed");
      ++next_;
    }
    return;
  }
  engine::Log::Info("script: tapped \"" + step.action + "\" at " + std::to_string(now) + " s");
  mouse_ = *point;
  input.PressMouse(0, mouse_);
  holding_ = true;
  holdingKey_ = false;
  ++next_;
}

}  // namespace longshot
