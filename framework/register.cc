#include "framework/register.h"

#include "framework/application_behaviour.h"
#include "framework/effect.h"
#include "framework/message_queue.h"
#include "framework/register_services.h"
#include "framework/screen_behaviour.h"

namespace sniper {

void RegisterFrameworkComponents(engine::TypeRegistry& types) {
  types.Register<ApplicationBehaviour>("ApplicationBehaviour");
  types.Register<CMessageQueue>("CMessageQueue");
  types.Register<CEffect>("CEffect");
  types.Register<ScreenBehaviour>("ScreenBehaviour");
  // The time, phase and sound services (CTime, CPhase, CSound and their components).
  RegisterFrameworkServices(types);
}

}  // namespace sniper
