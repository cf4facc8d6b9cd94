/*
 * Keeps a target graphic's tint in step with the state of a control. The state is not stored but
 * derived on demand from the interactable flag, the canvas groups, the pressed flag and the event
 * system's current selection. Setters, left-button events and the late update all end in
 * ApplyTint, which turns that state into one colour.
 */
#include "platform/ui/selectable.h"

#include "platform/core/entity.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::GroupsAllowInteraction(GetEntity());
}

void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable && IsSelected()) {
    if (auto* es = EventSystem::Current(GetRuntime())) es->SetSelectedGameObject(nullptr);
  }
  ApplyTint();
}

void Selectable::SetTransition(SelectableTransition transition) {
  transition_ = transition;
  // ApplyTint does nothing for None, so the last tint would stay on the graphic without this
  // reset.
  if (transition == SelectableTransition::None) {
    if (Graphic* g = targetGraphic_.Get()) g->SetTransitionTint(Color::White());
  }
  ApplyTint();
}

void Selectable::SetColors(const ColorBlock& colors) {
  colors_ = colors;
  ApplyTint();
}

Graphic* Selectable::GetTargetGraphic() const {
  return targetGraphic_.Get();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  // ApplyTint reaches only the current target, so the old graphic must be reset before it is let
  // go.
  if (Graphic* old = targetGraphic_.Get(); old != nullptr && old != graphic)
    old->SetTransitionTint(Color::White());
  targetGraphic_.Reset(graphic);
  ApplyTint();
}

bool Selectable::IsSelected() const {
  EventSystem* es = EventSystem::Current(GetRuntime());
  return es != nullptr && es->GetCurrentSelectedGameObject() == &GetEntity();
}

// The order of the tests is the priority: a press also selects the control, yet it reads as
// Pressed while held.
SelectionState Selectable::GetState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (IsSelected()) return SelectionState::Selected;
  return SelectionState::Normal;
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::Current(GetRuntime())) es->SetSelectedGameObject(&GetEntity());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  if (IsInteractable()) Select();
  // Recorded even when not interactable; GetState tests that first, so the control still shows as
  // Disabled.
  pointerDown_ = true;
  ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  pointerDown_ = false;
  ApplyTint();
}

void Selectable::ApplyTint() {
  // Before creation the setters only store their values, and a later call applies them.
  if (transition_ != SelectableTransition::ColorTint || !IsCreated()) return;
  Graphic* g = targetGraphic_.Get();
  if (g == nullptr) return;
  Color c = colors_.normalColor;
  switch (GetState()) {
    case SelectionState::Normal:
      c = colors_.normalColor;
      break;
    case SelectionState::Pressed:
      c = colors_.pressedColor;
      break;
    case SelectionState::Selected:
      c = colors_.selectedColor;
      break;
    case SelectionState::Disabled:
      c = colors_.disabledColor;
      break;
  }
  // The multiplier scales alpha too: 2 turns an alpha of 0.5 into 1.
  float m = colors_.colorMultiplier;
  g->SetTransitionTint({c.r * m, c.g * m, c.b * m, c.a * m});
}

void Selectable::OnCreate() {
  // A target that is already set wins over the graphic on the same entity.
  if (!targetGraphic_) targetGraphic_.Reset(GetEntity().GetComponent<Graphic>());
}

void Selectable::OnEnable() {
  ApplyTint();
}

void Selectable::OnDisable() {
  // Pointer events go to enabled handlers only, so a release while disabled would be missed and
  // the control would come back looking pressed.
  pointerDown_ = false;
  // A hidden element gives up the selection, so checks for "nothing selected"
  // made outside a press do not see it held.
  if (IsSelected()) EventSystem::Current(GetRuntime())->SetSelectedGameObject(nullptr);
  if (Graphic* g = targetGraphic_.Get();
      g != nullptr && transition_ == SelectableTransition::ColorTint)
    g->SetTransitionTint(colors_.normalColor);
}

void Selectable::OnLateUpdate() {
  // Selection and canvas groups can change without any call to this component, so the tint is
  // worked out again here.
  ApplyTint();
}

void Selectable::Fields(FieldVisitor& visit) {
  visit("interactable", interactable_);
  visit("transition", transition_);
  visit("colors", colors_);
  visit("targetGraphic", targetGraphic_);
}

}  // namespace engine
