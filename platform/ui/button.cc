/*
 * Raises onClick for left clicks while the button is active, enabled and interactable, and
 * silently drops the others.
 */
#include "platform/ui/button.h"

#include "platform/core/fields.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::Fields(FieldVisitor& visit) {
  Selectable::Fields(visit);
  visit("onClick", onClick);
}

}  // namespace engine
