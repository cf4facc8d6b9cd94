// ViewBehaviour: a view of the interface that lives only while it is open;
// closing it removes its entity.
#pragma once

#include "framework/framework_behaviour.h"

namespace sniper {

class ViewBehaviour : public FrameworkBehaviour {
 public:
  virtual bool OFF();
};

}  // namespace sniper
