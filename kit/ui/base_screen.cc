/*
 * Runs a screen's default show and hide, and joins callables into one.
 */
#include "kit/ui/base_screen.h"

#include "platform/core/entity.h"

namespace kit {

void AddAction(Action& action, Action added) {
  if (!added) return;
  if (!action) {
    action = std::move(added);
    return;
  }
  // Both callables move into the new closure, so chains nest: adding C to A-then-B still runs A,
  // B, C.
  action = [first = std::move(action), then = std::move(added)] {
    first();
    then();
  };
}

void BaseScreen::Show() {
  GetEntity().SetActive(true);
  if (ShowAction) ShowAction();
}

void BaseScreen::Hide() {
  GetEntity().SetActive(false);
  if (HideAction) HideAction();
}

}  // namespace kit
