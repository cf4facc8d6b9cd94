/*
 * Carries one number from the settings store to a label and a bar. Creation reads and clamps it, a
 * button's click reaches Step, and both end in Refresh so the display follows the number. The
 * moved number lives in `value` alone: this code reads the store and does not write it.
 */
#include "gameplay/config_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace sniper {

void ConfigValue::Fields(engine::FieldVisitor& visit) {
  visit("id", id);
  visit("defaultValue", defaultValue);
  visit("min", min);
  visit("max", max);
  visit("step", step);
  visit("m_label", m_label);
  visit("m_fill", m_fill);
  visit("value", value);
}

void ConfigValue::OnCreate() {
  UIRectBehaviour::OnCreate();
  if (id.empty()) id = GetEntity().GetName();
  value = Clamp(id.empty() ? defaultValue : GetRuntime().Settings().GetFloat(id, defaultValue));
  Refresh();
}

// Sorts the bounds first because std::clamp needs lo <= hi: min 2 and max 0.5 still give the range
// 0.5 to 2. If the default is not a number either, the lower bound is the answer.
float ConfigValue::Clamp(float v) const {
  const float lo = std::min(min, max), hi = std::max(min, max);
  if (std::isnan(v)) v = defaultValue;
  return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

void ConfigValue::Step(int steps) {
  // Counted in whole steps from `min`, so repeated clicks land on the same values.
  if (step > 0) {
    // With min 0.5 and step 0.1, a value of 1.04 counts as 5 whole steps; one more makes 6, so the
    // result is 1.1.
    const float n = std::round((value - min) / step) + static_cast<float>(steps);
    value = Clamp(min + n * step);
  }
  Refresh();
}

void ConfigValue::Refresh() {
  if (engine::Text* label = m_label.Get()) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1fx", static_cast<double>(value));
    label->SetText(text);
  }
  if (engine::Image* fill = m_fill.Get()) {
    const float span = max - min;
    // An empty range would divide by zero, so it shows a full bar.
    fill->SetFillAmount(span != 0 ? std::clamp((value - min) / span, 0.0f, 1.0f) : 1.0f);
  }
}

void ButtonStep::Fields(engine::FieldVisitor& visit) {
  visit("m_value", m_value);
  visit("steps", steps);
}

void ButtonStep::OnCreate() {
  UIRectBehaviour::OnCreate();
  if (!m_value) m_value = GetEntity().GetComponentInParent<ConfigValue>(true);
}

bool ButtonStep::ONCLICK() {
  if (ConfigValue* value = m_value.Get()) value->Step(steps);
  return true;
}

}  // namespace sniper
