// Cam (developer aid): cycles its entity through fixed camera positions with
// the "Fire1" and "Fire2" buttons.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sniper {

class Cam : public engine::Component {
 public:
  int CamIndex = 0;
  std::vector<engine::Vec3> CameraVector;

  void Fields(engine::FieldVisitor& visit) override;
  void OnUpdate() override;
};

}  // namespace sniper
