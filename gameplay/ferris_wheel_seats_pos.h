// FerrisWheel_SeatsPos: keeps a seat hung on a turning wheel hanging downward (as it
// hangs from the wheel at rest).
#pragma once

#include "platform/core/component.h"

namespace sniper {

class FerrisWheel_SeatsPos : public engine::Component {
 public:
  void OnLateUpdate() override;
};

}  // namespace sniper
