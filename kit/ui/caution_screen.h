// CautionScreen: the dialog behind the caution, no-internet and quit dialogs:
// an optional head and body text, an OK button and an optional No button, each
// closing the dialog and then calling its stored callback.
#pragma once

#include <string>

#include "kit/ui/base_screen.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace kit {

class CautionScreen : public BaseScreen {
 public:
  // Any of these may be left unassigned in the template.
  engine::Ref<engine::Text> head;
  engine::Ref<engine::Text> body;
  engine::Ref<engine::Button> okButton;
  engine::Ref<engine::Button> noButton;

  // An empty head or body hides its text element; otherwise it becomes its text.
  // The No button shows exactly when `setNoButton`. Both callbacks are stored
  // (an empty one replaces the stored one), then the dialog opens.
  void Show(const std::string& headText, const std::string& bodyText, Action okButtonCallback,
            Action noButtonCallback, bool setNoButton);
  // Stores the OK callback only; texts, the No button and its callback stay.
  void Show(Action okButtonCallback);
  // Stores both callbacks; texts and the No button stay.
  void Show(Action okButtonCallback, Action noButtonCallback);

  // The dialog is opened only through the overloads above, and its back key is
  // answered by the common UI: these do nothing.
  void Init() override {}
  void Show() override {}
  void OnClickBackButton() override {}

  // Closes the dialog, then calls the stored callback.
  void OnClickOkButton();
  void OnClickNoButton();

  void OnCreate() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  void Open();

  Action okButtonCallback_;
  Action noButtonCallback_;
};

}  // namespace kit
