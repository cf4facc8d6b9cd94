// UserInterface: the input gate. While it is closed the touch capture reads
// nothing and buttons ignore clicks.
#pragma once

#include "platform/core/value.h"

namespace sniper {

class UserInterface {
 public:
  static inline bool active = true;

  static void Set(bool option) { active = option; }
  static bool Is() { return active; }
  // Queue-callback form: a boxed bool in `wParam` sets the gate; anything else is ignored.
  static void funcSet(const engine::Value& wParam, const engine::Value& lParam);
};

}  // namespace sniper
