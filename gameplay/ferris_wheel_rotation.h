// FerrisWheel_Rotation: turns its entity about its own z axis.
#pragma once

#include "platform/core/component.h"

namespace sniper {

class FerrisWheel_Rotation : public engine::Component {
 public:
  // Degrees per game second.
  float speed = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnUpdate() override;
};

}  // namespace sniper
