#include "template/screens.h"

#include "platform/core/entity.h"

namespace tmpl {

void ButtonScreen::Show() {
  GetEntity().SetActive(true);
}

void ButtonScreen::OnCreate() {
  if (button_) return;  // created once; a later activation keeps the listener
  engine::Button* found = GetEntity().GetComponentInChildren<engine::Button>(true);
  if (found == nullptr) return;
  button_.Reset(found);
  // The button may outlive this component on its entity.
  found->onClick.AddListener([self = engine::Ref<ButtonScreen>(this)] {
    ButtonScreen* screen = self.Get();
    if (screen == nullptr) return;
    kit::Action& action = screen->ClickAction();
    if (action) action();
  });
}

void PlayScreen::Show() {
  GetEntity().SetActive(true);
}

}  // namespace tmpl
