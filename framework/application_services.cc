// The root's service lookup: the one place that needs every service class complete.
#include "framework/application_behaviour.h"
#include "framework/c_game.h"
#include "framework/c_phase.h"
#include "framework/c_sound.h"
#include "framework/c_time.h"
#include "framework/message_queue.h"
#include "platform/core/entity.h"

namespace {

// Depth-first pre-order over the entity and its descendants whose own active
// flag is on. The engine marks descendants active in the hierarchy only after
// the parent's creation step, so an active-in-hierarchy search made from the
// root's creation step would miss every service on a child entity.
template <class T>
T* FindService(const engine::Entity& e) {
  if (!e.IsActiveSelf()) return nullptr;
  if (T* found = e.GetComponent<T>()) return found;
  for (auto& child : e.Children())
    if (T* found = FindService<T>(*child)) return found;
  return nullptr;
}

}  // namespace

void ApplicationBehaviourBase::FindServices() {
  engine::Entity& root = GetEntity();
  Game = FindService<CGame>(root);
  MessageQueue = FindService<CMessageQueue>(root);
  Sound = FindService<CSound>(root);
  Phase = FindService<CPhase>(root);
  Time = FindService<CTime>(root);
}
