// TapPoint: where a game's bot taps a button as a finger would.
#pragma once

#include <optional>

#include "platform/core/math.h"

namespace engine {
class Button;
class Runtime;
}  // namespace engine

namespace kit {

// The button's centre on the screen, when a touch there would reach it: the button
// shown, on a canvas, and nothing (the logo, a dialog) lying over it there.
std::optional<engine::Vec2> TapPoint(engine::Runtime& runtime, const engine::Button* button);

}  // namespace kit
