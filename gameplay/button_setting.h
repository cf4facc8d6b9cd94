// ButtonSetting: saves the settings view it sits in, then closes it.
#pragma once

#include "gameplay/button_behaviour.h"
#include "gameplay/view_config.h"

namespace sniper {

class ButtonSetting : public ButtonBehaviour {
 public:
  // Declared here so a click event bound to "ButtonSetting.OnClick" finds this class.
  void OnClick() override { ButtonBehaviour::OnClick(); }

  // Found when created: the nearest settings view on the entity or an ancestor.
  engine::Ref<ViewConfig> m_view;

  void OnCreate() override;
  ViewConfig* View() const { return m_view.Get(); }

 protected:
  bool ONCLICK() override;
};

}  // namespace sniper
