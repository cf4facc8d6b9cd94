/*
 * Creates the settings screen through MainUI and reports each click as taken.
 */
#include "gameplay/button_config.h"

#include "spine/main_ui.h"

namespace sniper {

bool ButtonConfig::ONCLICK() {
  MainUI::Create("SettingsScreen");
  return true;
}

}  // namespace sniper
