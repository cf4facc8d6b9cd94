/*
 * Publishes the play root through a static reference and hands the camera class a callback that
 * fills in mainCamera.
 */
#include "spine/play_behaviour.h"

#include "camera/camera_behaviour.h"
#include "camera/canvas_behaviour.h"
#include "platform/core/fields.h"

namespace sniper {

namespace {
void TakeMainCamera(CameraBehaviour& camera) {
  // A camera reported while there is no play root is not remembered for later.
  if (PlayBehaviourBase::This) PlayBehaviourBase::This->mainCamera = &camera;
}
}  // namespace

void PlayBehaviourBase::OnCreate() {
  This = dynamic_cast<PlayBehaviour*>(this);
  CameraBehaviour::mainCameraCreated = &TakeMainCamera;
}

void PlayBehaviourBase::Fields(engine::FieldVisitor& visit) {
  visit("layerScene", layerScene);
  visit("mainCamera", mainCamera);
  visit("uiCanvas", uiCanvas);
}

}  // namespace sniper
