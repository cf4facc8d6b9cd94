/*
 * Enters four component types in the type registry it is handed, each under a string equal to its
 * class name, and keeps no state of its own.
 */
#include "kit/ui/register_resolution_joystick.h"

#include "kit/ui/grid_cell_positioner.h"
#include "kit/ui/joystick_input_manager.h"
#include "kit/ui/resolution_resolver.h"

namespace kit {

void RegisterResolutionAndJoystickComponents(engine::TypeRegistry& types) {
  types.Register<ResolutionResolver>("ResolutionResolver");
  types.Register<UIRectByResolution>("UIRectByResolution");
  types.Register<GridCellPositioner>("GridCellPositioner");
  types.Register<JoystickInputManager>("JoystickInputManager");
}

}  // namespace kit
