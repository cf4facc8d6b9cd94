/*
 * Ties each concrete camera component class to the name the type registry knows it by. GameCamera
 * has its own entry beside its base, CameraBehaviour. LensBehaviour has none: its Get and Set are
 * pure virtual, so it cannot be instantiated.
 */
#include "camera/register.h"

#include "camera/camera_behaviour.h"
#include "camera/canvas_behaviour.h"
#include "camera/field_of_view_behaviour.h"
#include "camera/game_camera.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "camera/vibrate_behaviour.h"
#include "camera/zoom_behaviour.h"

namespace sniper {

void RegisterCameraComponents(engine::TypeRegistry& types) {
  types.Register<CameraBehaviour>("CameraBehaviour");
  types.Register<GameCamera>("GameCamera");
  types.Register<TranslateBehaviour>("TranslateBehaviour");
  types.Register<VibrateBehaviour>("VibrateBehaviour");
  types.Register<FieldOfViewBehaviour>("FieldOfViewBehaviour");
  types.Register<ZoomBehaviour>("ZoomBehaviour");
  types.Register<RotationBehaviour>("RotationBehaviour");
  types.Register<CanvasBehaviour>("CanvasBehaviour");
}

}  // namespace sniper
