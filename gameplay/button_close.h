// ButtonClose: closes the view it sits in.
#pragma once

#include "gameplay/button_behaviour.h"
#include "gameplay/view_behaviour.h"

namespace sniper {

class ButtonClose : public ButtonBehaviour {
 public:
  // Declared here so a click event bound to "ButtonClose.OnClick" finds this class.
  void OnClick() override { ButtonBehaviour::OnClick(); }

  // Found when created: the nearest view on the entity or an ancestor.
  engine::Ref<ViewBehaviour> m_view;

  void OnCreate() override;
  ViewBehaviour* View() const { return m_view.Get(); }

 protected:
  bool ONCLICK() override;
};

}  // namespace sniper
