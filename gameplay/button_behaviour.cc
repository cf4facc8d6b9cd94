#include "gameplay/button_behaviour.h"

#include "framework/config.h"
#include "input/user_interface.h"
#include "kit/services/sound_manager.h"

void ButtonBehaviour::OnClick() {
  if (!UserInterface::active) return;
  // The kit's button click, unless the player switched the sounds off.
  if (Config::IsSound()) SoundManager::PlayButtonSound();
  ONCLICK();
}

bool ButtonBehaviour::ONCLICK() {
  return false;
}
