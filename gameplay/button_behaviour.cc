/*
 * Drops clicks while UserInterface::active is false; the base ONCLICK reports a click as not
 * taken.
 */
#include "gameplay/button_behaviour.h"

#include "input/user_interface.h"

namespace sniper {

void ButtonBehaviour::OnClick() {
  if (!UserInterface::active) return;
  ONCLICK();
}

bool ButtonBehaviour::ONCLICK() {
  return false;
}

}  // namespace sniper
