/*
 * Sets the input gate from a boxed bool handed to a callback.
 */
#include "input/user_interface.h"

namespace sniper {

void UserInterface::funcSet(const engine::Value& wParam, const engine::Value&) {
  if (const bool* option = wParam.As<bool>()) active = *option;
}

}  // namespace sniper
