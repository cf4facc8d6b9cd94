// PendingActivation: a component that will set its entity's active flag
// later. LibraryBase::Active cancels one so that its own activation holds.
#pragma once

#include "platform/core/component.h"

namespace sniper {

class PendingActivation : public engine::Component {
 public:
  // Makes the pending change harmless: it will switch the entity on, if at all.
  virtual void CancelPending() = 0;

 protected:
  PendingActivation() = default;
};

}  // namespace sniper
