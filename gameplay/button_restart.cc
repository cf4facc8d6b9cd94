/*
 * Restarts the stage through the root's CGame if there is one, then calls
 * InterfaceEventListener::Failed(false) in either case.
 */
#include "gameplay/button_restart.h"

#include "framework/application_behaviour.h"
#include "gameplay/c_game.h"
#include "gameplay/interface_event_listener.h"

namespace sniper {

bool ButtonRestart::ONCLICK() {
  if (ApplicationBehaviourBase::IsStartup()) {
    if (CGame* game = CGame::OfRoot()) game->StageRestart();
  }
  InterfaceEventListener::Failed(false);
  return true;
}

}  // namespace sniper
