// ButtonRestart: plays the lost stage again.
#pragma once

#include "gameplay/button_behaviour.h"

namespace sniper {

class ButtonRestart : public ButtonBehaviour {
 public:
  // Declared here so a click event bound to "ButtonRestart.OnClick" finds this class.
  void OnClick() override { ButtonBehaviour::OnClick(); }

 protected:
  bool ONCLICK() override;
};

}  // namespace sniper
