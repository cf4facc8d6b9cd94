// The root's service lookup: the one place that needs every service class complete.
#include "framework/application_behaviour.h"
#include "framework/c_phase.h"
#include "framework/c_sound.h"
#include "framework/c_time.h"
#include "framework/game_service.h"
#include "framework/message_queue.h"
#include "platform/core/entity.h"

namespace sniper {

void ApplicationBehaviourBase::FindServices() {
  engine::Entity& root = GetEntity();
  Game = root.GetComponentInChildren<GameService>();
  MessageQueue = root.GetComponentInChildren<CMessageQueue>();
  Sound = root.GetComponentInChildren<CSound>();
  Phase = root.GetComponentInChildren<CPhase>();
  Time = root.GetComponentInChildren<CTime>();
}

}  // namespace sniper
