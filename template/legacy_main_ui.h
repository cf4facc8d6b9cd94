// Legacy::MainUI: holds the template game's four screens.
#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "template/screens.h"

namespace Legacy {

class MainUI : public engine::Component {
 public:
  ::TitleScreen* TitleScreen() const { return titleScreen.Get(); }
  ::PlayScreen* PlayScreen() const { return playScreen.Get(); }
  ::WinScreen* WinScreen() const { return winScreen.Get(); }
  ::FailScreen* FailScreen() const { return failScreen.Get(); }

  void Fields(engine::FieldVisitor& visit) override;
  // Prepares every screen, then hides them all.
  void Init();

 private:
  engine::Ref<::TitleScreen> titleScreen;
  engine::Ref<::PlayScreen> playScreen;
  engine::Ref<::WinScreen> winScreen;
  engine::Ref<::FailScreen> failScreen;
};

}  // namespace Legacy
