/*
 * Connects the settings controls on screen to the settings store. OnCreate collects the controls
 * below this entity, and Save writes each under its own ID before applying the result to the music
 * and the kit. Leaving through OnUpdate destroys the view without touching the store.
 */
#include "gameplay/view_config.h"

#include "framework/bgsound_behaviour.h"
#include "framework/config.h"
#include "framework/library.h"
#include "gameplay/config_option.h"
#include "gameplay/config_value.h"
#include "gameplay/player_controller.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"

namespace sniper {

void ViewConfig::OnCreate() {
  FrameworkBehaviour::OnCreate();
  // Emptying the lists first keeps a repeated creation step from entering a control twice.
  Options.clear();
  for (ConfigOption* option : GetEntity().GetComponentsInChildren<ConfigOption>())
    Options.emplace_back(option);
  Values.clear();
  for (ConfigValue* value : GetEntity().GetComponentsInChildren<ConfigValue>())
    Values.emplace_back(value);
}

void ViewConfig::OnUpdate() {
  engine::Input& input = GetRuntime().Service<engine::Input>();
  if (input.GetKeyUp(engine::KeyCode::Escape) || input.GetMouseButtonUp(1))
    LibraryBase::Destroy(&GetEntity());
}

void ViewConfig::Save() {
  engine::SettingsStore& settings = GetRuntime().Settings();
  for (const auto& option : Options) {
    // Skips a control that has been destroyed since it was gathered, and one without an ID, which
    // has no key to be stored under.
    if (!option || option->ID().empty()) continue;
    settings.SetInt(option->ID(), option->Is() ? 1 : 0);
  }
  for (const auto& value : Values) {
    if (!value || value->ID().empty()) continue;
    settings.SetFloat(value->ID(), value->Get());
  }
  // With no music player this step alone is skipped; the switches stay stored and the kit is still
  // updated.
  if (BgsoundBehaviour* music = PlayerController::Bgsound()) {
    if (Config::IsBgsound()) {
      music->Play();
    } else {
      music->Pause();
    }
  }
  Config::ApplyToKit();
}

}  // namespace sniper
