// SocialScreen: offers a character for a visit to one of the maker's social
// pages. The first press of a page button opens the page, grants the character
// and closes the screen two seconds of game time later; the grant runs on the
// kit's root, so it completes whatever becomes of the screen.
#pragma once

#include <functional>
#include <memory>

#include "kit/ui/base_screen.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {
class Button;
class Image;
class Sprite;
}  // namespace engine

namespace kit {

class SocialScreen : public BaseScreen {
 public:
  static SocialScreen* Instance() { return instance.Get(); }
  // The registered screen's character; 0 while none is registered.
  static int CharacterId();

  int characterId = 0;
  engine::Ref<engine::Image> characterImage;
  engine::Ref<engine::Button> instagramButton;
  engine::Ref<engine::Button> facebookButton;
  engine::Ref<engine::Button> twitterButton;
  engine::Ref<engine::Button> notNowButton;

  // Raised with characterId when the character is granted; may be empty.
  std::function<void(int)> TakeAction;
  // Raised when the screen closes, with whether the character was granted.
  std::function<void(bool)> CloseAction;

  void Init() override {}
  // Shows the character's preview and a fresh offer; ShowAction is not raised.
  void Show() override;
  // Closes without the character, unless it is being granted.
  void OnClickBackButton() override;

  // Each opens its page (or the no-internet caution) and grants the character
  // whether or not the page opened.
  void OnClickInstagramButton();
  void OnClickFacebookButton();
  void OnClickTwitterButton();

  bool IsTakingCharacter() const { return takeCharacter; }

  void OnCreate() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  void TakeCharacter();
  void Close();
  static engine::Routine TakeCharacterRoutine(engine::Ref<SocialScreen> screen);

  static inline engine::Ref<SocialScreen> instance;
  bool takeCharacter = false;
  // The image only refers to its sprite.
  std::shared_ptr<engine::Sprite> preview_;
};

}  // namespace kit
