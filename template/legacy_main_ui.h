// Legacy::MainUI: holds the template game's four screens.
#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "template/screens.h"

namespace tmpl {

namespace Legacy {

class MainUI : public engine::Component {
 public:
  ::tmpl::TitleScreen* TitleScreen() const { return titleScreen.Get(); }
  ::tmpl::PlayScreen* PlayScreen() const { return playScreen.Get(); }
  ::tmpl::WinScreen* WinScreen() const { return winScreen.Get(); }
  ::tmpl::FailScreen* FailScreen() const { return failScreen.Get(); }

  void Fields(engine::FieldVisitor& visit) override;
  // Prepares every screen, then hides them all.
  void Init();

 private:
  engine::Ref<::tmpl::TitleScreen> titleScreen;
  engine::Ref<::tmpl::PlayScreen> playScreen;
  engine::Ref<::tmpl::WinScreen> winScreen;
  engine::Ref<::tmpl::FailScreen> failScreen;
};

}  // namespace Legacy

}  // namespace tmpl
