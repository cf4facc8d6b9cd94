/*
 * Closes a view by destroying its entity, and answers true even when it was already gone.
 */
#include "gameplay/view_behaviour.h"

#include "framework/library.h"

namespace sniper {

bool ViewBehaviour::OFF() {
  if (IsAlive()) LibraryBase::Destroy(&GetEntity());
  return true;
}

}  // namespace sniper
