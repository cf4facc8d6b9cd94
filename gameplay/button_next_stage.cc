#include "gameplay/button_next_stage.h"

#include "framework/application_behaviour.h"
#include "framework/c_game.h"

bool ButtonNextStage::ONCLICK() {
  if (ApplicationBehaviourBase::IsStartup()) {
    if (CGame* game = ApplicationBehaviourBase::This->Game.Get()) game->NextStage();
  }
  return true;
}
