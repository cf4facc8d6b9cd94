// The template game's four screens. Each shows by activating its entity alone;
// the title, win and fail screens answer the first button among their descendants.
#pragma once

#include "kit/ui/base_screen.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"

namespace tmpl {

// A screen with one button whose click runs `action` when set.
class ButtonScreen : public kit::BaseScreen {
 public:
  void Init() override {}
  void Show() override;
  void OnClickBackButton() override {}
  void OnCreate() override;

 protected:
  virtual kit::Action& ClickAction() = 0;

  engine::Ref<engine::Button> button_;
};

class TitleScreen : public ButtonScreen {
 public:
  kit::Action StartAction;
  engine::Button* startButton() const { return button_.Get(); }

 protected:
  kit::Action& ClickAction() override { return StartAction; }
};

class PlayScreen : public kit::BaseScreen {
 public:
  void Init() override {}
  void Show() override;
  void OnClickBackButton() override {}
};

class WinScreen : public ButtonScreen {
 public:
  kit::Action NextButtonAction;
  engine::Button* nextButton() const { return button_.Get(); }

 protected:
  kit::Action& ClickAction() override { return NextButtonAction; }
};

class FailScreen : public ButtonScreen {
 public:
  kit::Action NextButtonAction;
  engine::Button* nextButton() const { return button_.Get(); }

 protected:
  kit::Action& ClickAction() override { return NextButtonAction; }
};

}  // namespace tmpl
