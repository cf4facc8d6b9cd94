/*
 * Runs a settings panel: its buttons switch the loop sound, open social pages through
 * PublishManager or close the panel, and a press on the backdrop closes it too. OnCreate wires the
 * buttons, OnStart makes the pointer record that OnUpdate needs, and OnUpdate looks for a new
 * press. Closing only deactivates the entity, so Show can bring the same panel back. The mute
 * state lives in SoundManager, not here. SettingsButton is a separate helper, filled through its
 * own Init.
 */
#include "kit/ui/settings_screen.h"

#include "kit/services/publish_manager.h"
#include "kit/services/sound_manager.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kit {

namespace {

// Compared with the name of the front raycast hit, so the backdrop must bear exactly this name for
// a tap on it to close the panel.
constexpr const char* kBlind = "Blind";

// The primary pointer (the left mouse button or the first finger) went down
// this frame, and where.
bool PrimaryPointerDown(const engine::Input& input, engine::Vec2& position) {
  // The mouse is tested first, so its position wins if both report a press in one frame. position
  // is written only when the result is true.
  if (input.GetMouseButtonDown(0)) {
    position = input.MousePosition();
    return true;
  }
  if (input.TouchCount() > 0 && input.GetTouch(0).phase == engine::TouchPhase::Began) {
    position = input.GetTouch(0).position;
    return true;
  }
  return false;
}

}  // namespace

void SettingsScreen::Fields(engine::FieldVisitor& visit) {
  visit("BackButton", BackButton);
  visit("SoundButton", SoundButton);
  visit("SoundImage", SoundImage);
  visit("SoundOn", SoundOn);
  visit("SoundOff", SoundOff);
  visit("FacebookButton", FacebookButton);
  visit("InstagramButton", InstagramButton);
  visit("TwitterButton", TwitterButton);
}

void SettingsScreen::OnCreate() {
  engine::Ref<SettingsScreen> self(this);
  auto bind = [&](engine::Ref<engine::Button>& button, const char* name,
                  std::function<void(SettingsScreen&)> handler) {
    engine::Button* b = button.Get();
    if (b == nullptr) {
      engine::Log::Warning(std::string("SettingsScreen: no ") + name +
                           "; that button does nothing");
      return;
    }
    // The listener holds a Ref and looks it up at each press, so a press after the screen is gone
    // does nothing.
    b->onClick.AddListener([self, handler] {
      if (SettingsScreen* s = self.Get()) handler(*s);
    });
  };
  bind(BackButton, "BackButton", [](SettingsScreen& s) { s.OnClickBackButton(); });
  bind(SoundButton, "SoundButton", [](SettingsScreen& s) { s.OnClickSoundButton(); });
  bind(FacebookButton, "FacebookButton",
       [](SettingsScreen&) { PublishManager::OpenFacebookPage(); });
  bind(InstagramButton, "InstagramButton",
       [](SettingsScreen&) { PublishManager::OpenInstagramPage(); });
  bind(TwitterButton, "TwitterButton", [](SettingsScreen&) { PublishManager::OpenTwitterPage(); });
}

void SettingsScreen::OnStart() {
  pointer = std::make_unique<engine::PointerEventData>();
}

void SettingsScreen::OnUpdate() {
  engine::Vec2 position;
  if (!PrimaryPointerDown(GetRuntime().Service<engine::Input>(), position)) return;
  engine::EventSystem* events = engine::EventSystem::Current(GetRuntime());
  if (events == nullptr || pointer == nullptr) return;
  pointer->position = position;
  events->RaycastAll(pointer->position, touchResults);
  if (touchResults.empty()) return;
  // Only the front hit counts: a tap on something lying over the backdrop finds another name first
  // and leaves the screen open.
  engine::Entity* top = touchResults.front().entity.Get();
  if (top != nullptr && top->GetName() == kBlind) OnClickBackButton();
}

void SettingsScreen::Show() {
  GetEntity().SetActive(true);
}

void SettingsScreen::OnClickBackButton() {
  GetEntity().SetActive(false);
}

void SettingsScreen::OnClickSoundButton() {
  // A missing icon costs just the picture; the sound is still switched.
  engine::Image* icon = SoundImage.Get();
  if (SoundManager::MuteLoop()) {
    if (icon != nullptr) icon->SetSprite(SoundOn.Get());
    SoundManager::MuteLoop(false);
    SoundManager::PlayButtonSound();
  } else {
    if (icon != nullptr) icon->SetSprite(SoundOff.Get());
    SoundManager::MuteLoop(true);
  }
}

void SettingsButton::Fields(engine::FieldVisitor& visit) {
  visit("iconImage", iconImage);
  visit("nameText", nameText);
  visit("button", button);
}

// Each part is optional and skipped when its reference is null. A second call overwrites icon,
// label and colours but adds its action to the first, so one press then runs both.
void SettingsButton::Init(const std::string& name, engine::Sprite* icon,
                          std::function<void()> clickAction, const engine::Color& iconColor,
                          const engine::Color& textColor) {
  if (engine::Image* image = iconImage.Get()) {
    image->SetSprite(icon);
    image->SetColor(iconColor);
  }
  if (engine::Text* text = nameText.Get()) {
    text->SetText(name);
    text->SetColor(textColor);
  }
  if (engine::Button* b = button.Get()) {
    // An empty function is not added, since calling one would throw std::bad_function_call.
    if (clickAction) b->onClick.AddListener(std::move(clickAction));
  }
}

void SettingsButton::SetIcon(engine::Sprite* icon) {
  if (engine::Image* image = iconImage.Get()) image->SetSprite(icon);
}

}  // namespace kit
