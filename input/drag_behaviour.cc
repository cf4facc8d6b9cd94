/*
 * Moves an entity with a held pointer, using the component's enabled state as the switch. OnDown
 * takes a shared hold on the pointer's touch record and enables the component; OnLateUpdate then
 * reads position and is_push from that record, which the touch capture keeps current, and disables
 * the component on release.
 */
#include "input/drag_behaviour.h"

#include "framework/library.h"
#include "input/touch_interface.h"
#include "platform/core/fields.h"
#include "platform/ui/pointer_event_data.h"
#include "spine/main_ui.h"

namespace sniper {

void DragBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("dragable", dragable);
}

void DragBehaviour::OnStart() {
  if (!touch) Switch(false);
}

void DragBehaviour::OnDown(const engine::Value& eventdata) {
  const auto* pointer = eventdata.As<engine::PointerEventData>();
  if (pointer == nullptr || !IsAllow()) return;
  tagTouch* slot = TouchInterface::GetTouch(pointer);
  if (slot == nullptr || slot->Is()) return;
  // Shared ownership keeps the record valid for the whole drag, even if the slot table is remade.
  touch = TouchInterface::Share(slot);
  Switch(true);
}

void DragBehaviour::OnLateUpdate() {
  if (!touch || !touch->is_push) {
    touch.reset();
    Switch(false);
    return;
  }
  // Withdrawing permission mid-drag pauses the motion but keeps the pointer, so the drag resumes
  // if allowed again before release.
  if (!IsAllow()) return;
  // Without an interface canvas there is no plane to follow the pointer on; the
  // conversion would answer the origin.
  if (MainUI::Canvas() != nullptr)
    Transform()->SetPosition(LibraryBase::ScreenToCanvasPoint(touch->position));
  // Derived classes get the raw screen position, not the canvas point, and their answer is not
  // used here.
  ONDRAG(touch->position);
}

bool DragBehaviour::ONDRAG(engine::Vec2) {
  return false;
}

void DragBehaviour::Active() {
  LibraryBase::Active(_Entity());
}

void DragBehaviour::Inactive() {
  LibraryBase::Inactive(_Entity());
}

void DragBehaviour::Switch(bool on) {
  if (IsEnabled() != on) SetEnabled(on);
}

}  // namespace sniper
