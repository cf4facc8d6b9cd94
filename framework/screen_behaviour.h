// ScreenBehaviour: the factor from screen pixels to units of the reference
// portrait screen of 1024 x 2048.
#pragma once

#include "platform/core/component.h"

namespace sniper {

class ScreenBehaviour : public engine::Component {
 public:
  static constexpr float fStandardWidth = 1024;
  static constexpr float fStandardHeight = 2048;

  // The smaller of 1024 / width and 2048 / height, computed afresh each call.
  static float GetScreenSize();
};

}  // namespace sniper
