// Selectable: the base of interactive elements (buttons). It takes the press,
// takes the selection when pressed while interactable, and tints its target
// graphic by state (normal, pressed, selected, disabled).
#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/ui/pointer_event_data.h"

namespace engine {

class Graphic;

enum class SelectableTransition { None, ColorTint };

template <>
struct EnumNames<SelectableTransition> {
  static constexpr EnumValueName values[] = {{0, "None"}, {1, "ColorTint"}};
};

enum class SelectionState { Normal, Pressed, Selected, Disabled };

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;

  void Fields(FieldVisitor& visit) {
    visit("normalColor", normalColor);
    visit("highlightedColor", highlightedColor);
    visit("pressedColor", pressedColor);
    visit("selectedColor", selectedColor);
    visit("disabledColor", disabledColor);
    visit("colorMultiplier", colorMultiplier);
    visit("fadeDuration", fadeDuration);
  }
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  // The own flag and every canvas group on the way up allow interaction.
  bool IsInteractable() const;
  bool GetInteractable() const { return interactable_; }
  void SetInteractable(bool interactable);
  SelectableTransition GetTransition() const { return transition_; }
  void SetTransition(SelectableTransition transition);
  const ColorBlock& GetColors() const { return colors_; }
  void SetColors(const ColorBlock& colors);
  Graphic* GetTargetGraphic() const;
  void SetTargetGraphic(Graphic* graphic);

  SelectionState GetState() const;
  bool IsPressed() const { return pointerDown_; }
  bool IsSelected() const;
  // Takes the selection of the current event system.
  void Select();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  // The tint follows state changes made elsewhere (canvas groups, selection).
  void OnLateUpdate() override;
  void Fields(FieldVisitor& visit) override;

 protected:
  // The transition tint is instant: the headless engine has no cross-fade.
  void ApplyTint();

  bool interactable_ = true;
  SelectableTransition transition_ = SelectableTransition::ColorTint;
  ColorBlock colors_;
  Ref<Graphic> targetGraphic_;
  bool pointerDown_ = false;
};

}  // namespace engine
