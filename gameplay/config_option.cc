/*
 * Reads the switch from the stored settings at creation; after that a click changes only the value
 * in memory and the indicator.
 */
#include "gameplay/config_option.h"

#include "framework/library.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"

namespace sniper {

void ConfigOption::Fields(engine::FieldVisitor& visit) {
  visit("id", id);
  visit("m_on", m_on);
  visit("on", on);
  visit("inverse", inverse);
}

void ConfigOption::OnCreate() {
  UIRectBehaviour::OnCreate();
  if (id.empty()) id = GetEntity().GetName();
  if (id.empty()) return;
  // The stored value replaces the authored one, and a key with no value reads as off.
  on = GetRuntime().Settings().GetInt(id, 0) != 0;
  Refresh();
}

void ConfigOption::Refresh() {
  if (!m_on) return;
  // The indicator shows exactly when the two differ: on with inverse unset shows it, on with
  // inverse set hides it.
  if (inverse == on) {
    LibraryBase::Inactive(m_on.Get());
  } else {
    LibraryBase::Active(m_on.Get());
  }
}

bool ConfigOption::ONCLICK() {
  on = !on;
  Refresh();
  return true;
}

}  // namespace sniper
