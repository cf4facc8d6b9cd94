// ButtonHint: outlines every living target that is shown, as a hint.
#pragma once

#include "gameplay/button_behaviour.h"

namespace sniper {

class ButtonHint : public ButtonBehaviour {
 public:
  // Declared here so a click event bound to "ButtonHint.OnClick" finds this class.
  void OnClick() override { ButtonBehaviour::OnClick(); }

 protected:
  bool ONCLICK() override;
};

}  // namespace sniper
