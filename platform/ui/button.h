// Button: a selectable that raises onClick when a left press and release land on
// it while it is interactable (its own flag and the canvas groups above it).
#pragma once

#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  // Listeners bound in content name a registered method ("ButtonRestart.OnClick");
  // code adds its own with AddListener.
  Event<> onClick;

  void OnPointerClick(PointerEventData& eventData) override;
  void Fields(FieldVisitor& visit) override;
};

}  // namespace engine
