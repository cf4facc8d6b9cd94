/*
 * Has MainUI create "SettingsScreen" on a click that passes the gate.
 */
#include "gameplay/button_config.h"

#include "spine/main_ui.h"

bool ButtonConfig::ONCLICK() {
  MainUI::Create("SettingsScreen");
  return true;
}
