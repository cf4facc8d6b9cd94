/*
 * Enters the small scene behaviours in the type registry, each under a string equal to its class
 * name. RegisterGameplayComponents calls this together with the other groups.
 */
#include "gameplay/scene_utility_register.h"

#include "gameplay/attach_behaviour.h"
#include "gameplay/cam.h"
#include "gameplay/destroy_behaviour.h"
#include "gameplay/ferris_wheel_rotation.h"
#include "gameplay/ferris_wheel_seats_pos.h"
#include "gameplay/inactive_behaviour.h"
#include "gameplay/material_behaviour.h"
#include "gameplay/simple_mover.h"
#include "gameplay/swing_behaviour.h"
#include "gameplay/take_screenshot.h"
#include "platform/core/registry.h"

namespace sniper {

void RegisterSceneUtilityComponents(engine::TypeRegistry& types) {
  // The name is a plain literal, so renaming a class leaves its registered name unchanged until
  // the string is edited too.
  types.Register<AttachBehaviour>("AttachBehaviour");
  types.Register<DestroyBehaviour>("DestroyBehaviour");
  types.Register<InactiveBehaviour>("InactiveBehaviour");
  types.Register<MaterialBehaviour>("MaterialBehaviour");
  types.Register<FerrisWheel_Rotation>("FerrisWheel_Rotation");
  types.Register<FerrisWheel_SeatsPos>("FerrisWheel_SeatsPos");
  types.Register<SimpleMover>("SimpleMover");
  types.Register<SwingBehaviour>("SwingBehaviour");
  types.Register<Cam>("Cam");
  types.Register<TakeScreenshot>("TakeScreenshot");
}

}  // namespace sniper
