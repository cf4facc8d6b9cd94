// StageView: where the player stands in a stage and what the view faces, and the sky
// above it. When the stage scene comes in (a stage start, a restart) it puts the
// camera rig there at once, the scope's aim back to straight ahead, so each stage
// opens on its own targets rather than wherever the last shot went.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sniper {

class StageView : public engine::Component {
 public:
  // The rig's world position (the player's eye) and its Euler angles (the start view).
  engine::Vec3 vPosition{0, 1.5f, 0};
  engine::Vec3 vEuler{0, 0, 0};
  // The sky's gradient while the stage is on, when the main scene has one.
  bool setSky = false;
  engine::Color topColor{0.18f, 0.4f, 0.78f, 1};
  engine::Color bottomColor{0.86f, 0.91f, 0.96f, 1};

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

  // Places the rig and turns the aim straight ahead; stops the aim's running turns.
  void Apply();
};

}  // namespace sniper
