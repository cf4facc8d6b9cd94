// SettingsScreen: the kit's settings panel — a loop-sound switch, the three
// social pages, and closing by the back key, the back button or a tap on the
// dimmed background (a full-screen element named "Blind" behind the panel).
// SettingsButton: an icon-and-label button set up by code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/base_screen.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/pointer_event_data.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace kit {

class SettingsScreen : public BaseScreen {
 public:
  engine::Ref<engine::Button> BackButton;
  engine::Ref<engine::Button> SoundButton;
  engine::Ref<engine::Image> SoundImage;
  engine::Ref<engine::Sprite> SoundOn;
  engine::Ref<engine::Sprite> SoundOff;
  engine::Ref<engine::Button> FacebookButton;
  engine::Ref<engine::Button> InstagramButton;
  engine::Ref<engine::Button> TwitterButton;

  void Init() override {}
  // Activates the screen; ShowAction is not raised.
  void Show() override;
  void OnClickBackButton() override;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  // Unmuting plays the button sound; muting stays silent. The icon follows.
  void OnClickSoundButton();

  std::unique_ptr<engine::PointerEventData> pointer;
  std::vector<engine::RaycastResult> touchResults;
};

class SettingsButton : public engine::Component {
 public:
  engine::Ref<engine::Image> iconImage;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Button> button;

  // `clickAction` joins the button's listeners; earlier ones stay.
  void Init(const std::string& name, engine::Sprite* icon, std::function<void()> clickAction,
            const engine::Color& iconColor, const engine::Color& textColor);
  void SetIcon(engine::Sprite* icon);

  void Fields(engine::FieldVisitor& visit) override;
};

}  // namespace kit
