/*
 * Makes the world components and three of their methods known to the runtime by name.
 */
#include "kit/world/register.h"

#include "kit/world/chasing_camera_unit.h"
#include "kit/world/collision_detector.h"
#include "kit/world/goal_flag.h"
#include "kit/world/raycaster.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"

namespace kit {

void RegisterKitWorld(engine::Runtime& runtime) {
  engine::TypeRegistry& types = runtime.Types();
  types.Register<ChasingCameraUnit>("ChasingCameraUnit");
  types.Register<CollisionDetector>("CollisionDetector");
  types.Register<Raycaster>("Raycaster");
  types.Register<GoalFlag>("GoalFlag");

  engine::MethodRegistry& methods = runtime.Methods();
  // Bindings refer to these methods by string, so renaming one here breaks any content that still
  // uses the old name.
  methods.Register<&GoalFlag::Init>("GoalFlag.Init");
  methods.Register<&GoalFlag::Touch>("GoalFlag.Touch");
  methods.Register<&CollisionDetector::Clear>("CollisionDetector.Clear");
}

}  // namespace kit
