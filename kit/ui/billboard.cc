/*
 * Copies the main camera's orientation to the element once per late update, using a camera
 * reference shared by all billboards and looked up again when it is empty.
 */
#include "kit/ui/billboard.h"

#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace kit {

void Billboard::FindMainCamera() {
  if (mainCamera.Get() != nullptr) return;
  if (engine::Camera* camera = engine::Camera::Main(GetRuntime()))
    mainCamera = engine::Ref<engine::Transform>(&camera->GetTransform());
}

void Billboard::OnCreate() {
  trans = engine::Ref<engine::Transform>(&GetTransform());
  FindMainCamera();
}

void Billboard::OnLateUpdate() {
  // The camera may have gone with its scene, or come with a later one.
  FindMainCamera();
  engine::Transform* camera = mainCamera.Get();
  engine::Transform* own = trans.Get();
  if (camera == nullptr || own == nullptr) return;
  const engine::Quat rotation = camera->GetRotation();
  // The target is one unit from the element along the camera's forward axis, so the element's own
  // position cancels out of the direction.
  own->LookAt(own->GetPosition() + rotation * engine::Vec3(0, 0, 1),
              rotation * engine::Vec3(0, 1, 0));
}

}  // namespace kit
