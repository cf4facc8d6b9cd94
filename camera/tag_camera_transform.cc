/*
 * Keeps a snapshot of a world placement, and for a camera its field of view, and later tells
 * whether the live object still matches it. An object that is no longer alive leaves the snapshot
 * untouched and matches nothing.
 */
#include "camera/tag_camera_transform.h"

#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace sniper {

void tagTransform::Set(const engine::Transform* transform) {
  if (!engine::Alive(transform)) return;
  position = transform->GetPosition();
  rotation = transform->GetRotation();
}

bool tagTransform::Contains(const engine::Transform* transform) const {
  if (!engine::Alive(transform)) return false;
  return engine::NearlyEqual(position, transform->GetPosition()) &&
         engine::NearlyEqual(rotation, transform->GetRotation());
}

void tagCameraTransform::Set(const engine::Camera* camera, const engine::Transform* transform) {
  if (!engine::Alive(camera)) return;
  tagTransform::Set(transform != nullptr ? transform : &camera->GetTransform());
  fieldOfView = camera->GetFieldOfView();
}

bool tagCameraTransform::Contains(const engine::Camera* camera,
                                  const engine::Transform* transform) const {
  if (!engine::Alive(camera)) return false;
  // Even the smallest field-of-view step counts as a change, while the placement has to differ by
  // more than the engine's tolerance.
  return camera->GetFieldOfView() == fieldOfView &&
         tagTransform::Contains(transform != nullptr ? transform : &camera->GetTransform());
}

}  // namespace sniper
