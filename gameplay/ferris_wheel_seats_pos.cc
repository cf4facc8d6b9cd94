#include "gameplay/ferris_wheel_seats_pos.h"

#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace sniper {

void FerrisWheel_SeatsPos::OnLateUpdate() {
  engine::Transform& transform = GetTransform();
  const engine::Transform* wheel = transform.GetParent();
  // The wheel's turn undone: the seat hangs as it would from a still wheel, facing
  // where the wheel faces, without reading any world placement.
  transform.SetLocalRotation(wheel != nullptr ? glm::conjugate(wheel->GetLocalRotation())
                                              : engine::Quat(1, 0, 0, 0));
}

}  // namespace sniper
