/*
 * Passes raycast and pointer questions on to the world's UiSystem, with which it registers while
 * enabled, and holds the selection itself.
 */
#include "platform/ui/event_system.h"

#include "platform/ui/ui_system.h"

namespace engine {

EventSystem* EventSystem::Current(Runtime& runtime) {
  UiSystem* ui = runtime.FindService<UiSystem>();
  return ui ? ui->GetCurrentEventSystem() : nullptr;
}

void EventSystem::SetSelectedGameObject(Entity* entity) {
  // A call arriving while selected_ is being replaced is dropped, so the outer change stands.
  if (selecting_) return;
  selecting_ = true;
  selected_.Reset(entity);
  selecting_ = false;
}

void EventSystem::RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& results) {
  results.clear();
  UiSystem::Of(GetRuntime()).RaycastAll(screenPoint, results);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  return UiSystem::Of(GetRuntime()).IsPointerOverGameObject(pointerId);
}

void EventSystem::OnEnable() {
  UiSystem::Of(GetRuntime()).Add(this);
}
void EventSystem::OnDisable() {
  if (auto* ui = GetRuntime().FindService<UiSystem>()) ui->Remove(this);
}

}  // namespace engine
