// ButtonNextStage: leaves the won stage for the next one.
#pragma once

#include "gameplay/button_behaviour.h"

namespace sniper {

class ButtonNextStage : public ButtonBehaviour {
 public:
  // Declared here so a click event bound to "ButtonNextStage.OnClick" finds this class.
  void OnClick() override { ButtonBehaviour::OnClick(); }

 protected:
  bool ONCLICK() override;
};

}  // namespace sniper
