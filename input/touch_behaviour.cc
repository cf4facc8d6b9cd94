/*
 * Keeps the shared list of handlers in step with their creation and destruction, and supplies
 * defaults that decline every event, so a derived handler overrides just the ones it wants.
 */
#include "input/touch_behaviour.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/ui/event_system.h"

namespace sniper {

void TouchBehaviour::OnCreate() {
  FrameworkBehaviour::OnCreate();
  // Handlers of a world that is gone read as empty; drop them on the way.
  std::erase_if(Behaviours, [](const engine::Ref<TouchBehaviour>& h) { return !h; });
  // A repeated call leaves the handler at its first place, so the order stays that of first
  // registration.
  if (std::find(Behaviours.begin(), Behaviours.end(), this) == Behaviours.end())
    Behaviours.emplace_back(this);
}

void TouchBehaviour::OnDestroy() {
  std::erase_if(Behaviours,
                [this](const engine::Ref<TouchBehaviour>& h) { return h.Raw() == this || !h; });
}

bool TouchBehaviour::ONTOUCHDOWN(engine::Vec2, tagTouch*) {
  return false;
}
bool TouchBehaviour::ONDRAG(engine::Vec2, tagTouch*) {
  return false;
}
bool TouchBehaviour::ONTOUCHUP(engine::Vec2, tagTouch*) {
  return false;
}
bool TouchBehaviour::ONWHEEL(float) {
  return false;
}

// With no current event system nothing can be selected, so the answer is true.
bool TouchBehaviour::IsAllow() {
  engine::EventSystem* events = engine::EventSystem::Current(GetRuntime());
  return events == nullptr || events->GetCurrentSelectedGameObject() == nullptr;
}

}  // namespace sniper
