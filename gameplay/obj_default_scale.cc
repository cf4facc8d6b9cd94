/*
 * Keeps the local scale found at creation as the rest scale.
 */
#include "gameplay/obj_default_scale.h"

#include "platform/core/transform.h"

namespace sniper {

void objDefaultScale::OnCreate() {
  vDefault = GetTransform().GetLocalScale();
}

}  // namespace sniper
