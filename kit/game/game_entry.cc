/*
 * Registers the kit's types, methods and world parts with a runtime and gives the common UI its
 * hook for button press feedback.
 */
#include "kit/game/game_entry.h"

#include "kit/animation/register.h"
#include "kit/animation/ui_button_animation.h"
#include "kit/services/register.h"
#include "kit/ui/common_ui.h"
#include "kit/world/register.h"
#include "platform/core/entity.h"

namespace kit {

void RegisterKit(engine::Runtime& runtime) {
  RegisterKitComponents(runtime.Types());
  RegisterAnimationComponents(runtime.Types(), runtime.Methods());
  CommonUI::AddPressFeedback = [](engine::Entity& button) {
    // A button that already has the component keeps it and its settings.
    if (button.GetComponent<UIButtonAnimation>() == nullptr)
      button.AddComponent<UIButtonAnimation>();
  };
  RegisterKitWorld(runtime);
}

}  // namespace kit
