#include "camera/field_of_view_behaviour.h"

#include "framework/library.h"
#include "platform/core/fields.h"
#include "platform/render/camera.h"

namespace sniper {

void FieldOfViewBehaviour::Fields(engine::FieldVisitor& visit) {
  LensFields(visit);
  visit("onChange", onChange);
}

float FieldOfViewBehaviour::Get() const {
  if (Cameras.empty() || !Cameras.front()) return 0;
  return Cameras.front()->GetFieldOfView();
}

void FieldOfViewBehaviour::Set(float value) {
  for (auto& camera : Cameras)
    if (camera) camera->SetFieldOfView(value);
}

bool FieldOfViewBehaviour::ON(float value, float fTime) {
  // Measured against where a running change is going, not where it has got to: asked back to
  // its start in the frame it began, the view would otherwise stay on the way to the other end.
  if (value == (IsAction() ? fValue : Get())) return false;
  if (fTime != 0) fSpeed = LibraryBase::Divide(1, fTime);
  Begin(value, fTime == 0);
  return true;
}

}  // namespace sniper
