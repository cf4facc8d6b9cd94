// ConfigOption: one on/off switch of the settings view, bound to a stored
// setting. A click flips it and its indicator; nothing is stored until the
// view is saved.
#pragma once

#include <string>

#include "gameplay/button_behaviour.h"
#include "platform/core/entity.h"

namespace sniper {

class ConfigOption : public ButtonBehaviour {
 public:
  // Declared here so a click event bound to "ConfigOption.OnClick" finds this class.
  void OnClick() override { ButtonBehaviour::OnClick(); }

  // The stored-settings key; the entity's name when left empty.
  std::string id;
  engine::Ref<engine::Entity> m_on;
  // The key's value as a bool (value != 0).
  bool on = true;
  // The indicator shows when `on` is false.
  bool inverse = false;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

  const std::string& ID() const { return id; }
  bool Is() const { return on; }
  bool InverseIs() const { return inverse != on; }
  // Shows or hides the indicator for the current value.
  void Refresh();

 protected:
  bool ONCLICK() override;
};

}  // namespace sniper
