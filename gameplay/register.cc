/*
 * Gathers the gameplay library's registrations behind two calls, one for component types and one
 * for bound methods. Some types are registered here directly and the others through the functions
 * of their own groups, so a new component has to be added in one of those places to reach the
 * registry.
 */
#include "gameplay/register.h"

#include "gameplay/boundary_behaviour.h"
#include "gameplay/button_register.h"
#include "gameplay/c_game.h"
#include "gameplay/enable_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/kit_dialogs.h"
#include "gameplay/player_controller.h"
#include "gameplay/scene_utility_register.h"
#include "gameplay/scope_guides.h"
#include "gameplay/shot_feedback.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/stage_map.h"
#include "gameplay/stage_view.h"
#include "platform/core/registry.h"

namespace sniper {

void RegisterGameplayComponents(engine::TypeRegistry& types) {
  types.Register<CGame>("CGame");
  types.Register<StageBehaviour>("StageBehaviour");
  types.Register<StageView>("StageView");
  types.Register<BoundaryBehaviour>("BoundaryBehaviour");
  types.Register<EnableBehaviour>("EnableBehaviour");
  RegisterTargetComponents(types);
  RegisterPlayerComponents(types);
  RegisterInterfaceComponents(types);
  RegisterButtonComponents(types);
  RegisterSceneUtilityComponents(types);
  RegisterShotFeedbackComponents(types);
  RegisterScopeGuideComponents(types);
  RegisterKitDialogComponents(types);
  RegisterStageMapComponents(types);
}

// Of the groups registered above, the buttons and the stage map are the ones that add methods
// here.
void RegisterGameplayMethods(engine::MethodRegistry& methods) {
  RegisterButtonMethods(methods);
  RegisterStageMapMethods(methods);
}

}  // namespace sniper
