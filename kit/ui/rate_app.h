// The rate-app flow on the common canvas: RateAppScreen, the whole overlay;
// RateAppBox, the star dialog inside it; RateStar, one star. Four or five stars
// open the store page; one to three offer a mail to the maker's support address.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/ui/base_screen.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class Button;
class Entity;
class Image;
class Text;
}  // namespace engine

namespace kit {

class RateStar : public engine::Component {
 public:
  engine::Color normalColor = engine::Color::White();
  engine::Color rateColor = engine::Color::White();
  // Shown only while the star is not selected.
  engine::Ref<engine::Entity> border;
  bool rate = false;

  void Rate(bool value);

  void OnCreate() override;
  void OnStart() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  void Tint(engine::Color color);

  engine::Ref<engine::Image> image_;
};

class RateAppBox : public engine::Component {
 public:
  engine::Ref<engine::Button> notNowButton;
  engine::Ref<engine::Button> submitButton;
  // Dimmed while submitting is not possible.
  engine::Ref<engine::Text> submitText;
  // Lowest first; star button i selects i + 1 stars.
  std::vector<engine::Ref<RateStar>> rateStars;
  std::vector<engine::Ref<engine::Button>> rateStarButtons;

  // Raised on submit with the number of stars selected.
  std::function<void(int)> SubmitAction;
  // Raised when the box closes (not now, or the back key).
  Action CloseAction;

  // Opens with no star selected and submitting disabled.
  void Show(Action notNowAction);
  // The caller's action, then the box closes.
  void OnClickNotNowButton();
  // Stores "RateApp" and raises SubmitAction; the box stays open.
  void OnClickSubmitButton();
  // Closes without raising the caller's not-now action.
  void OnClickBackButton();

  void OnCreate() override;
  void OnStart() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  void OnClickStar(int clickedNum);
  void SetSubmitButtonActive(bool value);
  void Close();

  Action NotNowAction;
};

class RateAppScreen : public engine::Component {
 public:
  engine::Ref<RateAppBox> rateAppBox;
  // The second step after a low rating: write to support, yes or no.
  engine::Ref<engine::Entity> sendEmailBox;
  engine::Ref<engine::Button> yesButton;
  engine::Ref<engine::Button> noButton;

  void Show(Action notNowAction);
  void OnClickBackButton();

  // The recipient: the publisher's support address unless the template names one.
  std::string MailAddress() const;
  // As composed by the last Yes: the subject as the player reads it, the body escaped.
  const std::string& MailSubject() const { return mailSubject; }
  const std::string& MailBody() const { return mailBody; }

  void OnCreate() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  void OnClickSubmitButton(int starNum);
  void OnClickYesButton();
  void OnClickNoButton();
  static std::string EscapeURL(const std::string& url);

  std::string mailAddress;
  std::string mailSubject;
  std::string mailBody;
};

}  // namespace kit
