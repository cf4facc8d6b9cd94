#include "template/screens.h"

#include "platform/core/entity.h"

void ButtonScreen::Show() {
  GetEntity().SetActive(true);
}

void ButtonScreen::OnCreate() {
  if (button_) return;  // created once; a later activation keeps the listener
  engine::Button* found = GetEntity().GetComponentInChildren<engine::Button>(true);
  if (found == nullptr) return;
  button_.Reset(found);
  found->onClick.AddListener([this] {
    Action& action = ClickAction();
    if (action) action();
  });
}

void PlayScreen::Show() {
  GetEntity().SetActive(true);
}
