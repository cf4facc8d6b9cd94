/*
 * Offers a character in return for opening a social page, with one screen registered as the
 * instance. OnCreate registers the screen and wires its buttons, and Show prepares a new offer. A
 * page button opens its page and goes on to TakeCharacter, which raises TakeAction and starts a
 * routine that records the visit, waits and closes the screen. The takeCharacter flag links these
 * steps: while it is set the not-now button is ignored, and Close passes it to CloseAction.
 */
#include "kit/ui/social_screen.h"

#include "kit/services/access_manager.h"
#include "kit/services/game_manager.h"
#include "kit/services/publish_manager.h"
#include "kit/services/sprite_atlas_manager.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace kit {

namespace {

constexpr float kCloseDelay = 2;

}  // namespace

int SocialScreen::CharacterId() {
  SocialScreen* s = Instance();
  return s != nullptr ? s->characterId : 0;
}

void SocialScreen::Fields(engine::FieldVisitor& visit) {
  visit("characterId", characterId);
  visit("characterImage", characterImage);
  visit("instagramButton", instagramButton);
  visit("facebookButton", facebookButton);
  visit("twitterButton", twitterButton);
  visit("notNowButton", notNowButton);
}

void SocialScreen::OnCreate() {
  // A second screen hides itself and leaves its buttons unwired, so the registered one keeps its
  // place.
  if (Instance() != nullptr && Instance() != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance = engine::Ref<SocialScreen>(this);
  engine::Ref<SocialScreen> self(this);
  auto bind = [&](engine::Ref<engine::Button>& button, const char* name,
                  void (SocialScreen::*handler)()) {
    engine::Button* b = button.Get();
    if (b == nullptr) {
      engine::Log::Warning(std::string("SocialScreen: no ") + name + "; that button does nothing");
      return;
    }
    b->onClick.AddListener([self, handler] {
      if (SocialScreen* s = self.Get()) (s->*handler)();
    });
  };
  bind(instagramButton, "instagramButton", &SocialScreen::OnClickInstagramButton);
  bind(facebookButton, "facebookButton", &SocialScreen::OnClickFacebookButton);
  bind(twitterButton, "twitterButton", &SocialScreen::OnClickTwitterButton);
  bind(notNowButton, "notNowButton", &SocialScreen::OnClickBackButton);
}

void SocialScreen::OnDestroy() {
  // A duplicate being destroyed must not unregister the screen in use.
  if (instance.Get() == this) instance = nullptr;
}

void SocialScreen::Show() {
  GetEntity().SetActive(true);
  engine::Image* image = characterImage.Get();
  SpriteAtlasManager* atlas = SpriteAtlasManager::Instance();
  // Without a preview (the atlas says which) the image keeps the template's picture.
  if (image != nullptr && atlas != nullptr) {
    if (auto preview = atlas->GetSharkPreview(characterId)) {
      preview_ = std::move(preview);
      image->SetSprite(preview_.get());
    }
  }
  // Clears the result of an earlier grant, so the not-now button works again when the screen is
  // shown once more.
  takeCharacter = false;
}

void SocialScreen::OnClickInstagramButton() {
  PublishManager::OpenInstagramPage();
  TakeCharacter();
}

void SocialScreen::OnClickFacebookButton() {
  PublishManager::OpenFacebookPage();
  TakeCharacter();
}

void SocialScreen::OnClickTwitterButton() {
  PublishManager::OpenTwitterPage();
  TakeCharacter();
}

void SocialScreen::OnClickBackButton() {
  // After a grant the routine does the closing, so this press must not raise CloseAction as well.
  if (!takeCharacter) Close();
}

void SocialScreen::TakeCharacter() {
  // Runs before the routine sets takeCharacter, so on the first press IsTakingCharacter still
  // reads false inside the action.
  if (TakeAction) TakeAction(characterId);
  engine::Ref<SocialScreen> self(this);
  if (GameManager::Instance() != nullptr) {
    GameManager::StartStaticTask(TakeCharacterRoutine(self));
  } else {
    // Without the kit's root the grant still happens, but ends if the screen goes.
    engine::Log::Warning("SocialScreen: no GameManager; the screen runs the grant itself");
    StartTask(TakeCharacterRoutine(self));
  }
}

// Static, with the Ref passed by value: the coroutine frame keeps its own copy through the wait,
// and each use looks the screen up again because it may be gone by then.
engine::Routine SocialScreen::TakeCharacterRoutine(engine::Ref<SocialScreen> screen) {
  AccessManager::SetSocial(true);
  if (SocialScreen* s = screen.Get()) s->takeCharacter = true;
  co_await engine::WaitSeconds{kCloseDelay};
  if (SocialScreen* s = screen.Get()) s->Close();
}

void SocialScreen::Close() {
  if (CloseAction) {
    // A copy: the action may replace itself.
    auto action = CloseAction;
    // Runs while the entity has not yet been deactivated by this method; it gets true after a
    // grant and false after not now.
    action(takeCharacter);
  }
  GetEntity().SetActive(false);
}

}  // namespace kit
