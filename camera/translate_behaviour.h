// TranslateBehaviour: the camera rig's move. ON starts an eased move of its
// entity to a position, in world space or in the parent's space; it runs every
// frame on game time and switches itself off at the end.
#pragma once

#include "framework/entity_behaviour.h"
#include "platform/core/event.h"
#include "platform/core/math.h"

namespace sniper {

class TranslateBehaviour : public TransformBehaviour {
 public:
  engine::Vec3 vStart{0, 0, 0};
  engine::Vec3 vEnd{0, 0, 0};
  float fLerp = 0;
  // Progress per second.
  float fSpeed = 1;
  float fPow = 2;
  // True: moves in the parent's space; false: in world space.
  bool isLocal = false;
  // Raised every step (with the zero vector).
  engine::Event<engine::Vec3> onTranslate;

  void Fields(engine::FieldVisitor& visit) override;
  // The base step, then off until ON.
  void OnCreate() override;
  void OnUpdate() override;

  // From the current position to `position`. A `time` of 0 or more sets the
  // duration (0: the move ends at the next step); a `pow` above 0 the easing
  // power; otherwise the previous ones stay.
  void ON(engine::Vec3 position, float time = -1, float pow = 0);
  bool IsAction() const { return IsEnabled(); }

 private:
  engine::Vec3 Current();
  void Place(engine::Vec3 position);
  bool switchedOff_ = false;
};

}  // namespace sniper
