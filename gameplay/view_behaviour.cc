/*
 * Closes a view by destroying its entity if still alive, answering true either way.
 */
#include "gameplay/view_behaviour.h"

#include "framework/library.h"

bool ViewBehaviour::OFF() {
  if (IsAlive()) LibraryBase::Destroy(&GetEntity());
  return true;
}
