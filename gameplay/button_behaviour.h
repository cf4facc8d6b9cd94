// ButtonBehaviour: the base of the game's own buttons. The button's click
// event calls OnClick, which hands the click to the subclass only while the
// input gate is open (it is closed for a moment after every shot). The press
// feedback (shrink, click, buzz) is the UIButtonAnimation beside it.
#pragma once

#include "framework/entity_behaviour.h"

namespace sniper {

class ButtonBehaviour : public UIRectBehaviour {
 public:
  virtual void OnClick();

 protected:
  ButtonBehaviour() = default;
  // Answers whether the click was taken.
  virtual bool ONCLICK();
};

}  // namespace sniper
