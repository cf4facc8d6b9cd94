/*
 * Places the camera rig and resets the aim as soon as the component is created, then recolours the
 * sky if the stage asks for it. The rig carries the stage's start view, while the raw camera below
 * it carries the player's aim, so both have to be set.
 */
#include "gameplay/stage_view.h"

#include "camera/camera_behaviour.h"
#include "camera/rotation_behaviour.h"
#include "gameplay/player_controller.h"
#include "kit/ui/gradient_background.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/scene/scene.h"
#include "spine/framework.h"

namespace sniper {

namespace {

// Searches every loaded scene, because the sky need not be in the stage's own; the first one found
// is used.
kit::GradientBackground* FindSky(engine::Runtime& runtime) {
  auto& scenes = runtime.Scenes();
  for (int i = 0; i < scenes.SceneCount(); ++i)
    for (engine::Entity* root : scenes.GetSceneAt(i).GetRootEntities())
      if (auto* sky = root->GetComponentInChildren<kit::GradientBackground>()) return sky;
  return nullptr;
}

}  // namespace

void StageView::Fields(engine::FieldVisitor& visit) {
  visit("vPosition", vPosition);
  visit("vEuler", vEuler);
  visit("setSky", setSky);
  visit("topColor", topColor);
  visit("bottomColor", bottomColor);
}

void StageView::OnCreate() {
  Apply();
}

void StageView::Apply() {
  if (CameraBehaviour* camera = Framework::Camera()) {
    engine::Transform& rig = camera->GetEntity().GetTransform();
    rig.SetPosition(vPosition);
    rig.SetRotation(engine::EulerToQuat(vEuler));
    if (engine::Transform* raw = camera->GetRawCameraTransform()) {
      // Identity leaves the view facing exactly where the rig does. RotationBehaviour is disabled
      // with it, so a turn still running cannot move the aim off again.
      raw->SetLocalRotation(engine::Quat(1, 0, 0, 0));
      if (auto* turn = raw->GetEntity().GetComponent<RotationBehaviour>()) turn->SetEnabled(false);
    }
  }
  // The aim tween of the last shot would turn the view away again.
  if (PlayerController* controller = PlayerController::This.Get()) controller->SetEnabled(false);
  if (setSky)
    if (kit::GradientBackground* sky = FindSky(GetRuntime())) sky->SetColor(topColor, bottomColor);
}

}  // namespace sniper
