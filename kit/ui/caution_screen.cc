/*
 * Fills in the dialog, opens it and answers its two buttons. Each Show overload stores what it was
 * given and ends in Open; a click closes the dialog and then runs the stored callback, which stays
 * stored for the next opening.
 */
#include "kit/ui/caution_screen.h"

#include "platform/core/entity.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace kit {

namespace {

void ShowText(engine::Text* element, const std::string& value) {
  if (element == nullptr) return;
  element->GetEntity().SetActive(!value.empty());
  if (!value.empty()) element->SetText(value);
}

}  // namespace

void CautionScreen::Fields(engine::FieldVisitor& visit) {
  visit("head", head);
  visit("body", body);
  visit("okButton", okButton);
  visit("noButton", noButton);
}

void CautionScreen::OnCreate() {
  // The listeners hold a reference instead of a raw pointer, so a click that comes after the
  // dialog is gone does nothing.
  engine::Ref<CautionScreen> self(this);
  if (engine::Button* ok = okButton.Get())
    ok->onClick.AddListener([self] {
      if (CautionScreen* s = self.Get()) s->OnClickOkButton();
    });
  if (engine::Button* no = noButton.Get())
    no->onClick.AddListener([self] {
      if (CautionScreen* s = self.Get()) s->OnClickNoButton();
    });
}

void CautionScreen::Show(const std::string& headText, const std::string& bodyText,
                         Action okButtonCallback, Action noButtonCallback, bool setNoButton) {
  ShowText(head.Get(), headText);
  ShowText(body.Get(), bodyText);
  if (engine::Button* no = noButton.Get()) no->GetEntity().SetActive(setNoButton);
  okButtonCallback_ = std::move(okButtonCallback);
  noButtonCallback_ = std::move(noButtonCallback);
  Open();
}

void CautionScreen::Show(Action okButtonCallback) {
  okButtonCallback_ = std::move(okButtonCallback);
  Open();
}

void CautionScreen::Show(Action okButtonCallback, Action noButtonCallback) {
  okButtonCallback_ = std::move(okButtonCallback);
  noButtonCallback_ = std::move(noButtonCallback);
  Open();
}

// Activates the entity directly, so ShowAction is not called on this path.
void CautionScreen::Open() {
  GetEntity().SetActive(true);
}

void CautionScreen::OnClickOkButton() {
  // Closing comes first: done after the callback, it would hide a dialog that the callback had
  // just reopened.
  GetEntity().SetActive(false);
  // A copy: the callback may show this dialog again with another one.
  if (Action callback = okButtonCallback_) callback();
}

void CautionScreen::OnClickNoButton() {
  GetEntity().SetActive(false);
  // Copied as in OnClickOkButton, since replacing the stored callable while it runs would destroy
  // it mid-call.
  if (Action callback = noButtonCallback_) callback();
}

}  // namespace kit
