// ButtonConfig: opens the settings screen inside the interface canvas.
#pragma once

#include "gameplay/button_behaviour.h"

namespace sniper {

class ButtonConfig : public ButtonBehaviour {
 public:
  // Declared here so a click event bound to "ButtonConfig.OnClick" finds this class.
  void OnClick() override { ButtonBehaviour::OnClick(); }

 protected:
  bool ONCLICK() override;
};

}  // namespace sniper
