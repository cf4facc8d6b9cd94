/*
 * Casts the root's Game component to CGame; callers must expect null before startup or for another
 * type.
 */
#include "gameplay/c_game.h"

#include "framework/application_behaviour.h"

namespace sniper {

CGame* CGame::OfRoot() {
  if (!ApplicationBehaviourBase::IsStartup()) return nullptr;
  return dynamic_cast<CGame*>(ApplicationBehaviourBase::This->Game.Get());
}

}  // namespace sniper
