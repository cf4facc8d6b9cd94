/*
 * Takes the element's local scale at creation as its rest scale.
 */
#include "gameplay/obj_default_scale.h"

#include "platform/core/transform.h"

void objDefaultScale::OnCreate() {
  vDefault = GetTransform().GetLocalScale();
}
