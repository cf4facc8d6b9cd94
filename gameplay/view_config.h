// ViewConfig: the settings view. It gathers its switches when created, stores
// them on Save, and closes without saving on Escape or the right mouse button.
#pragma once

#include <vector>

#include "gameplay/view_behaviour.h"
#include "platform/core/object.h"

namespace sniper {

class ConfigOption;
class ConfigValue;

class ViewConfig : public ViewBehaviour {
 public:
  std::vector<engine::Ref<ConfigOption>> Options;
  // The view's numbers (the aim sensitivity), stored beside the switches.
  std::vector<engine::Ref<ConfigValue>> Values;

  void OnCreate() override;
  void OnUpdate() override;
  // Stores every option and value, then applies the music and vibration switches at once.
  void Save();
};

}  // namespace sniper
