#include "framework/register.h"

#include "framework/application_behaviour.h"
#include "framework/c_game.h"
#include "framework/effect.h"
#include "framework/loader.h"
#include "framework/message_queue.h"
#include "framework/play_behaviour.h"
#include "framework/register_services.h"
#include "framework/screen_behaviour.h"

void RegisterFrameworkComponents(engine::TypeRegistry& types) {
  types.Register<ApplicationBehaviour>("ApplicationBehaviour");
  types.Register<PlayBehaviour>("PlayBehaviour");
  types.Register<CMessageQueue>("CMessageQueue");
  types.Register<CEffect>("CEffect");
  types.Register<CGame>("CGame");
  types.Register<ScreenBehaviour>("ScreenBehaviour");
  types.Register<Loader>("Loader");
  // The time, phase and sound services (CTime, CPhase, CSound and their components).
  RegisterFrameworkServices(types);
}
