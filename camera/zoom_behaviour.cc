/*
 * Gives the lens change a distance to work on: Get and Set convert between it and the local z of
 * the first collected camera, so z = -5 reads as 5. ON settles speed and power, then Begin and the
 * base steps do the rest.
 */
#include "camera/zoom_behaviour.h"

#include "framework/library.h"
#include "platform/core/fields.h"
#include "platform/render/camera.h"

namespace sniper {

void ZoomBehaviour::Fields(engine::FieldVisitor& visit) {
  LensFields(visit);
  visit("fDefault", fDefault);
  visit("onChange", onChange);
}

void ZoomBehaviour::OnCamerasCollected() {
  if (!Cameras.empty()) rawcamera_transform = &Cameras.front()->GetTransform();
}

void ZoomBehaviour::OnStart() {
  fDefault = Get();
}

float ZoomBehaviour::Get() const {
  return rawcamera_transform ? -rawcamera_transform->GetLocalPosition().z : 0;
}

void ZoomBehaviour::Set(float value) {
  if (!rawcamera_transform) return;
  const engine::Vec3 p = rawcamera_transform->GetLocalPosition();
  rawcamera_transform->SetLocalPosition({p.x, p.y, -value});
}

bool ZoomBehaviour::ON(float value, float time, float pow) {
  if (value == Get()) return false;
  // A jump uses neither speed nor power, so a time of 0 leaves both alone even when pow is given.
  if (time != 0) {
    if (time >= 0) fSpeed = LibraryBase::Divide(1, time);
    if (pow > 0) fPow = pow;
  }
  Begin(value, time == 0);
  return true;
}

}  // namespace sniper
