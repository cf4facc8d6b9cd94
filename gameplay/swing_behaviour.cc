#include "gameplay/swing_behaviour.h"

#include "kit/animation/simple_animation.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace sniper {

void SwingBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("swingAngle", swingAngle);
  visit("legTime", legTime);
  visit("curve", curve);
}

void SwingBehaviour::OnStart() {
  if (!(legTime > 0)) {
    engine::Log::Warning("SwingBehaviour on \"" + GetEntity().GetPath() +
                         "\" has no leg time: it hangs still");
    return;
  }
  SwingTo(swingAngle);
}

void SwingBehaviour::SwingTo(float angle) {
  engine::Transform& self = GetTransform();
  engine::Vec3 euler = self.GetLocalEulerAngles();
  euler.z = angle;
  leg = 1 - leg;
  kit::SimpleRotateAnimation::StartRotate(*this, self, legs[leg], engine::EulerToQuat(euler),
                                          legTime, curve.KeyCount() > 0 ? &curve : nullptr,
                                          [this, angle] { SwingTo(-angle); });
}

}  // namespace sniper
