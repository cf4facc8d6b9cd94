/*
 * Reads a bone marker's world position, or the origin without a transform.
 */
#include "gameplay/humanoid_node.h"

namespace sniper {

engine::Vec3 HumanoidNode::GetPosition() {
  engine::Transform* t = Transform();
  return t ? t->GetPosition() : engine::Vec3(0, 0, 0);
}

}  // namespace sniper
