// EventSystem: the world's one UI event system component. It holds the selected
// element and answers raycasts and pointer questions; the pointer processing
// itself runs in UiSystem's UI event step, before OnUpdate.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/ui_input.h"

namespace engine {

class EventSystem : public Component {
 public:
  // The first enabled event system of the world, or null.
  static EventSystem* Current(Runtime& runtime);

  Entity* GetCurrentSelectedGameObject() const { return selected_.Get(); }
  // Null clears the selection. A change requested while one is being made is ignored.
  void SetSelectedGameObject(Entity* entity);
  bool IsAlreadySelecting() const { return selecting_; }

  // Every UI element under the point, topmost first (`results` is cleared first).
  void RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& results);
  // Whether the pointer, where it last was, is over a UI element now.
  bool IsPointerOverGameObject(int pointerId = kPointerMouseLeft);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Entity> selected_;
  bool selecting_ = false;
};

}  // namespace engine
