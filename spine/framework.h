// Framework: the static way to the main camera of the play root.
#pragma once

namespace sniper {

class CameraBehaviour;

class Framework {
 public:
  // The play root's main camera; none without a play root.
  static CameraBehaviour* Camera();
};

}  // namespace sniper
