// PhaseBehaviour: the base of a phase component, the one kind of component the
// phase service CPhase holds at a time.
#pragma once

#include "framework/framework_behaviour.h"

namespace sniper {

class PhaseBehaviour : public FrameworkBehaviour {
 public:
  // Called when the phase is replaced or reset, just before it is destroyed.
  virtual void Close() {}
  // Nothing calls it; kept for phases that override it.
  virtual void OnDestory() {}
};

}  // namespace sniper
