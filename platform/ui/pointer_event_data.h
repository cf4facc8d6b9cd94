// What the event system hands to UI handlers: the pointer event data, and the
// handler interfaces a component derives from to receive pointer events.
#pragma once

#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/ui_input.h"

namespace engine {

// Base of everything the event system sends; an engine object, so a content-bound
// listener receives it as its argument and can test its kind.
class BaseEventData : public Object {
 public:
  BaseEventData() : Object("EventData") {}
  // Set by a handler that consumed the event; the event system itself does not read it.
  bool used = false;
};

enum class PointerButton { Left, Right, Middle };

class PointerEventData : public BaseEventData {
 public:
  // -1, -2, -3 for the left, right and middle mouse buttons; the finger id otherwise.
  int pointerId = kPointerMouseLeft;
  PointerButton button = PointerButton::Left;
  Vec2 position{0, 0};
  // Movement since the previous event of this pointer.
  Vec2 delta{0, 0};
  Vec2 pressPosition{0, 0};
  // The entity that took the press (its down handler, or the click handler when
  // nothing handles the down); empty while the pointer is up.
  Ref<Entity> pointerPress;
  // The entity hit by the press, whether or not it handled it.
  Ref<Entity> rawPointerPress;
  // The topmost entity under the pointer at its last event. While a drag belongs
  // to the game (pressed where no element is) its moves leave these two to be
  // cast again when the pointer is next asked for (UiSystem::GetPointer).
  Ref<Entity> pointerEnter;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool eligibleForClick = false;
  int clickCount = 0;
  double clickTime = 0;

  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }

 private:
  friend class UiSystem;
  // Held since a press that landed on no element.
  bool gameDrag_ = false;
  // pointerEnter and pointerCurrentRaycast are older than the position.
  bool castStale_ = false;
};

// Handler interfaces: a component derives from one or more of these next to
// Component. The event system calls every enabled handler component on the
// first entity, from the hit element up through its parents, that has one.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace engine
