/*
 * Takes a star rating and routes it: low ratings lead to a support mail, high ones to the product
 * page. The box holds the stars and buttons and knows nothing of the screen, which hooks itself
 * into the box's CloseAction and SubmitAction when created. No separate rating is stored; the lit
 * stars are the rating and are counted on submit. Closing the box therefore hides the whole
 * screen, while submitting leaves the next step to the screen.
 */
#include "kit/ui/rate_app.h"

#include "kit/services/access_manager.h"
#include "kit/services/publish_manager.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kit {

namespace {

// Adds `call` to the button's clicks, while `self` lives.
template <class T, class F>
void OnClick(const engine::Ref<engine::Button>& button, T* self, F call) {
  engine::Button* b = button.Get();
  if (b == nullptr) return;
  engine::Ref<T> weak(self);
  b->onClick.AddListener([weak, call] {
    if (T* target = weak.Get()) call(*target);
  });
}

}  // namespace

// --- RateStar -----------------------------------------------------------------

void RateStar::Fields(engine::FieldVisitor& visit) {
  visit("normalColor", normalColor);
  visit("rateColor", rateColor);
  visit("border", border);
  visit("rate", rate);
}

void RateStar::OnCreate() {
  image_ = GetEntity().GetComponent<engine::Image>();
}

void RateStar::OnStart() {
  Tint(normalColor);
  if (engine::Entity* b = border.Get()) b->SetActive(true);
}

void RateStar::Rate(bool value) {
  // The border marks an unlit star, so it is shown exactly when the star is not rated.
  if (engine::Entity* b = border.Get()) b->SetActive(!value);
  Tint(value ? rateColor : normalColor);
  rate = value;
}

void RateStar::Tint(engine::Color color) {
  if (engine::Image* image = image_.Get()) image->SetColor(color);
}

// --- RateAppBox ---------------------------------------------------------------

void RateAppBox::Fields(engine::FieldVisitor& visit) {
  visit("notNowButton", notNowButton);
  visit("submitButton", submitButton);
  visit("submitText", submitText);
  visit("rateStars", rateStars);
  visit("rateStarButtons", rateStarButtons);
}

void RateAppBox::OnCreate() {
  for (size_t i = 0; i < rateStarButtons.size(); ++i) {
    // Copied into the handler as a count, not an index: the button at index 0 stands for 1 star.
    const int stars = static_cast<int>(i) + 1;
    OnClick(rateStarButtons[i], this, [stars](RateAppBox& box) { box.OnClickStar(stars); });
  }
  OnClick(notNowButton, this, [](RateAppBox& box) { box.OnClickNotNowButton(); });
  OnClick(submitButton, this, [](RateAppBox& box) { box.OnClickSubmitButton(); });
}

void RateAppBox::OnStart() {
  SetSubmitButtonActive(false);
}

void RateAppBox::Show(Action notNowAction) {
  NotNowAction = std::move(notNowAction);
  GetEntity().SetActive(true);
  // Zero stars clears the rating left from an earlier showing and disables submit until a star is
  // clicked.
  OnClickStar(0);
}

void RateAppBox::OnClickStar(int clickedNum) {
  SetSubmitButtonActive(clickedNum != 0);
  // Clicking 3 lights indices 0 to 2 and darkens the rest, so a lower click also takes stars away.
  for (size_t i = 0; i < rateStars.size(); ++i)
    if (RateStar* star = rateStars[i].Get()) star->Rate(static_cast<int>(i) < clickedNum);
}

void RateAppBox::SetSubmitButtonActive(bool value) {
  if (engine::Button* submit = submitButton.Get()) submit->SetInteractable(value);
  if (engine::Text* label = submitText.Get()) {
    // Only the alpha is replaced, so the label keeps its own colour when dimmed.
    engine::Color color = label->GetColor();
    color.a = value ? 1.0f : 0.33f;
    label->SetColor(color);
  }
}

void RateAppBox::Close() {
  GetEntity().SetActive(false);
  if (Action action = CloseAction) action();
}

void RateAppBox::OnClickNotNowButton() {
  // Runs before Close, so the not-now callback comes ahead of CloseAction. The back button closes
  // without calling it.
  if (Action action = NotNowAction) action();
  Close();
}

void RateAppBox::OnClickSubmitButton() {
  // Set for any submit, whatever the number of stars, and before the callback runs.
  AccessManager::SetRateApp(true);
  int count = 0;
  for (auto& star : rateStars) {
    RateStar* s = star.Get();
    // OnClickStar lights stars from the left without gaps, so the first unlit one ends the count.
    if (s == nullptr || !s->rate) break;
    ++count;
  }
  if (auto action = SubmitAction) action(count);
}

void RateAppBox::OnClickBackButton() {
  Close();
}

// --- RateAppScreen ------------------------------------------------------------

void RateAppScreen::Fields(engine::FieldVisitor& visit) {
  visit("rateAppBox", rateAppBox);
  visit("sendEmailBox", sendEmailBox);
  visit("yesButton", yesButton);
  visit("noButton", noButton);
  visit("mailAddress", mailAddress);
}

void RateAppScreen::OnCreate() {
  if (RateAppBox* box = rateAppBox.Get()) {
    engine::Ref<RateAppScreen> self(this);
    AddAction(box->CloseAction, [self] {
      if (RateAppScreen* screen = self.Get()) screen->GetEntity().SetActive(false);
    });
    // The handler already on the box is kept and runs first. Code that assigns SubmitAction after
    // this point must wrap it in the same way, or the screen no longer hears the submit.
    auto earlier = std::move(box->SubmitAction);
    box->SubmitAction = [earlier = std::move(earlier), self](int starNum) {
      if (earlier) earlier(starNum);
      if (RateAppScreen* screen = self.Get()) screen->OnClickSubmitButton(starNum);
    };
  } else {
    engine::Log::Error("RateAppScreen: no rateAppBox is assigned");
  }
  OnClick(yesButton, this, [](RateAppScreen& screen) { screen.OnClickYesButton(); });
  OnClick(noButton, this, [](RateAppScreen& screen) { screen.OnClickNoButton(); });
}

void RateAppScreen::Show(Action notNowAction) {
  GetEntity().SetActive(true);
  if (RateAppBox* box = rateAppBox.Get()) box->Show(std::move(notNowAction));
  if (engine::Entity* mailBox = sendEmailBox.Get()) mailBox->SetActive(false);
}

void RateAppScreen::OnClickSubmitButton(int starNum) {
  if (starNum == 0) return;
  // Hidden directly and not through Close, whose CloseAction would hide the whole screen and the
  // mail box with it.
  if (RateAppBox* box = rateAppBox.Get()) box->GetEntity().SetActive(false);
  // 1 to 3 stars ask for a mail; 4 or more go on to the product page.
  if (starNum <= 3) {
    if (engine::Entity* mailBox = sendEmailBox.Get()) mailBox->SetActive(true);
    return;
  }
  PublishManager::OpenProductPage();
  GetEntity().SetActive(false);
}

std::string RateAppScreen::MailAddress() const {
  // An address set on the screen takes precedence over the support address.
  return mailAddress.empty() ? PublishManager::SupportMail() : mailAddress;
}

void RateAppScreen::OnClickYesButton() {
  engine::Device& device = GetRuntime().Service<engine::Device>();
  mailSubject = device.ProductName() + " Issue";
  const std::string body = "Device Model : " + device.DeviceModel() +
                           "\n\nDevice OS : " + device.OperatingSystem() +
                           "\n\n______\n\nTell us what you didn't like : \n\n";
  // The escaped text is only kept in mailBody; OpenMail below is given the plain body.
  mailBody = EscapeURL(body);
  const std::string address = MailAddress();
  // An empty address is only logged, and the mail is still opened.
  if (address.empty()) engine::Log::Warning("RateAppScreen: no support mail address is set");
  device.OpenMail(address, mailSubject, body);
  GetEntity().SetActive(false);
}

void RateAppScreen::OnClickNoButton() {
  GetEntity().SetActive(false);
}

// Back acts on whichever part is showing: the rating box closes, the mail box counts as a No, and
// with neither nothing happens.
void RateAppScreen::OnClickBackButton() {
  RateAppBox* box = rateAppBox.Get();
  if (box != nullptr && box->GetEntity().IsActiveInHierarchy()) {
    box->OnClickBackButton();
    return;
  }
  engine::Entity* mailBox = sendEmailBox.Get();
  if (mailBox != nullptr && mailBox->IsActiveInHierarchy()) OnClickNoButton();
}

std::string RateAppScreen::EscapeURL(const std::string& url) {
  return engine::Device::EscapeURL(url);
}

}  // namespace kit
