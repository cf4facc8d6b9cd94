/*
 * Asks the root's CGame for the next stage; before startup or without a CGame the click is taken
 * without effect.
 */
#include "gameplay/button_next_stage.h"

#include "framework/application_behaviour.h"
#include "gameplay/c_game.h"

namespace sniper {

bool ButtonNextStage::ONCLICK() {
  if (ApplicationBehaviourBase::IsStartup()) {
    if (CGame* game = CGame::OfRoot()) game->NextStage();
  }
  return true;
}

}  // namespace sniper
