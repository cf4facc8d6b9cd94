// SwingBehaviour: swings its entity back and forth about its local z axis, like a
// sign hanging from a bar, between -swingAngle and +swingAngle degrees. Each leg
// is one of the kit's eased turns (SimpleRotateAnimation::StartRotate), so it
// runs on game time and stands still while the game is paused.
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
  void SwingTo(float angle);

  // The legs alternate between two tasks: each next leg starts from the end of
  // the one before, which must not be stopped while it is still running.
  engine::TaskHandle legs[2];
  int leg = 0;
};

}  // namespace sniper
