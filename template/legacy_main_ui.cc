/*
 * Exposes the four screen references to the field visitor and puts the screens into their starting
 * state.
 */
#include "template/legacy_main_ui.h"

namespace tmpl {

namespace Legacy {

void MainUI::Fields(engine::FieldVisitor& visit) {
  visit("TitleScreen", titleScreen);
  visit("PlayScreen", playScreen);
  visit("WinScreen", winScreen);
  visit("FailScreen", failScreen);
}

void MainUI::Init() {
  kit::BaseScreen* screens[] = {TitleScreen(), PlayScreen(), WinScreen(), FailScreen()};
  for (kit::BaseScreen* s : screens)
    if (s != nullptr) s->Init();
  // A second pass, so every screen present has had its Init before the first is hidden.
  for (kit::BaseScreen* s : screens)
    if (s != nullptr) s->Hide();
}

}  // namespace Legacy

}  // namespace tmpl
