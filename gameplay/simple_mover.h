// SimpleMover: a looping mover. It steps forward in its own space every frame,
// scales itself along a curve, and jumps back to its start at the end of each
// round.
#pragma once

#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace sniper {

class SimpleMover : public engine::Component {
 public:
  engine::Vec3 forward{0, 0, 1};
  // Scale over the round, evaluated at 0..1.
  engine::Curve curve;
  float MoveTime = 10;
  // A step per frame, not per second.
  float speed = 0.07f;
  float RandomFactorScale = 0;

  // Drawn from [0, RandomFactorScale] before the first frame; lengthens the round.
  float rnd = 0;
  engine::Ref<engine::Transform> trans;
  engine::Vec3 startPos{0, 0, 0};
  float curTime = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace sniper
