// EventTrigger: pointer events as authored event lists, so content can bind a
// registered method that takes the event data (a PointerEventData object).
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/ui/pointer_event_data.h"

namespace engine {

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
 public:
  Event<PointerEventData*> pointerDown;
  Event<PointerEventData*> pointerUp;
  Event<PointerEventData*> pointerClick;

  void OnPointerDown(PointerEventData& eventData) override { pointerDown.Invoke(&eventData); }
  void OnPointerUp(PointerEventData& eventData) override { pointerUp.Invoke(&eventData); }
  void OnPointerClick(PointerEventData& eventData) override { pointerClick.Invoke(&eventData); }

  void Fields(FieldVisitor& visit) override;
};

}  // namespace engine
