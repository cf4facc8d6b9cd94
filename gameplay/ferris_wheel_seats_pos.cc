#include "gameplay/ferris_wheel_seats_pos.h"

#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace sniper {

void FerrisWheel_SeatsPos::OnLateUpdate() {
  engine::Transform& transform = GetTransform();
  const engine::Transform* parent = transform.GetParent();
  const engine::Vec3 parentDown = parent != nullptr ? -parent->Up() : engine::Vec3(0, -1, 0);
  transform.SetLocalRotation(engine::FromToRotation(parentDown, engine::Vec3(0, -1, 0)));
}

}  // namespace sniper
