/*
 * Gives input types and methods the names content uses. DragBehaviour has a protected constructor,
 * so it is not registered as a type, but its OnDown is.
 */
#include "input/register.h"

#include "input/drag_behaviour.h"
#include "input/proc_behaviour.h"
#include "input/touch_behaviour.h"

namespace sniper {

void RegisterInputComponents(engine::TypeRegistry& types) {
  types.Register<TouchBehaviour>("TouchBehaviour");
  types.Register<ProcBehaviour>("ProcBehaviour");
}

void RegisterInputMethods(engine::MethodRegistry& methods) {
  methods.Register<&DragBehaviour::OnDown>("DragBehaviour.OnDown");
}

}  // namespace sniper
