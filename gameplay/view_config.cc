#include "gameplay/view_config.h"

#include "framework/bgsound_behaviour.h"
#include "framework/library.h"
#include "gameplay/config.h"
#include "gameplay/config_option.h"
#include "gameplay/player_controller.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"

namespace {
// By the entities' own active flags: while a copied view is being created its
// descendants are not active in the hierarchy yet.
void CollectOptions(const engine::Entity& e, std::vector<engine::Ref<ConfigOption>>& out) {
  if (!e.IsActiveSelf()) return;
  for (ConfigOption* option : e.GetComponents<ConfigOption>()) out.emplace_back(option);
  for (const auto& child : e.Children()) CollectOptions(*child, out);
}
}  // namespace

void ViewConfig::OnCreate() {
  FrameworkBehaviour::OnCreate();
  Options.clear();
  CollectOptions(GetEntity(), Options);
}

void ViewConfig::OnUpdate() {
  engine::Input& input = GetRuntime().Service<engine::Input>();
  if (input.GetKeyUp(engine::KeyCode::Escape) || input.GetMouseButtonUp(1))
    LibraryBase::Destroy(&GetEntity());
}

void ViewConfig::Save() {
  engine::SettingsStore& settings = GetRuntime().Settings();
  for (const auto& option : Options) {
    if (!option || option->ID().empty()) continue;
    settings.SetInt(option->ID(), option->Is() ? 1 : 0);
  }
  if (BgsoundBehaviour* music = PlayerController::Bgsound()) {
    if (Config::IsBgsound()) {
      music->Play();
    } else {
      music->Pause();
    }
  }
  // The device manager's vibration switch is this stored setting.
  settings.SetInt("UseVibrate", Config::IsVibrate() ? 1 : 0);
}
