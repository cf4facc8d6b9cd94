#include "gameplay/button_restart.h"

#include "framework/application_behaviour.h"
#include "framework/c_game.h"
#include "gameplay/interface_event_listener.h"

bool ButtonRestart::ONCLICK() {
  if (ApplicationBehaviourBase::IsStartup()) {
    if (CGame* game = ApplicationBehaviourBase::This->Game.Get()) game->StageRestart();
  }
  InterfaceEventListener::Failed(false);
  return true;
}
