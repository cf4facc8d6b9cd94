// SwingBehaviour: swings its entity back and forth about its local z axis, like a
// sign hanging from a bar, between -swingAngle and +swingAngle degrees. Each leg
// is an eased turn like the kit's (SimpleRotateAnimation::StartRotate), run one
// after the other by a single task, so it runs on game time, stands still while
// the game is paused, and a leg costs no allocation.
#pragma once

#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/fields.h"
#include "platform/core/routine.h"

namespace sniper {

class SwingBehaviour : public engine::Component {
 public:
  float swingAngle = 12;
  // One leg, from one side to the other.
  float legTime = 1.2f;
  // Slow at both ends; no keys: a linear turn.
  engine::Curve curve;

  void Fields(engine::FieldVisitor& visit) override;
  void OnStart() override;

 private:
  engine::Routine Swing();
};

}  // namespace sniper
