// ConfigValue: one number of the settings view (the aim sensitivity), bound to a
// stored float. Its step buttons move it through [min, max]; it shows itself as a
// label ("1.0x") and a filled bar, and nothing is stored until the view is saved.
// ButtonStep: a "-" or "+" button that moves the nearest ConfigValue.
#pragma once

#include <string>

#include "gameplay/button_behaviour.h"
#include "platform/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace sniper {

class ConfigValue : public UIRectBehaviour {
 public:
  // The stored-settings key; the entity's name when left empty.
  std::string id;
  // The value when the key is absent, and the range and step of the buttons.
  float defaultValue = 1;
  float min = 0.5f;
  float max = 2;
  float step = 0.1f;
  engine::Ref<engine::Text> m_label;
  // Filled from 0 at `min` to 1 at `max`.
  engine::Ref<engine::Image> m_fill;
  // The value shown; read from the stored settings when created.
  float value = 1;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

  const std::string& ID() const { return id; }
  float Get() const { return value; }
  // Moves the value by `steps` steps, kept inside [min, max], and shows it.
  void Step(int steps);
  // Shows the value in the label ("1.0x") and the bar.
  void Refresh();

 private:
  // Into [min, max]; the default for a value that is not a number.
  float Clamp(float v) const;
};

class ButtonStep : public ButtonBehaviour {
 public:
  // Declared here so a click event bound to "ButtonStep.OnClick" finds this class.
  void OnClick() override { ButtonBehaviour::OnClick(); }

  // Found when created when not set: the nearest ConfigValue on the entity or an ancestor.
  engine::Ref<ConfigValue> m_value;
  // Steps per click: -1 for "-", +1 for "+".
  int steps = 1;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

 protected:
  bool ONCLICK() override;
};

}  // namespace sniper
