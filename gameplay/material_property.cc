/*
 * Stores independent copies of materials, each entered twice: the shared pointer in held_ keeps
 * alive what Materials refers to.
 */
#include "gameplay/material_property.h"

#include "platform/core/fields.h"

namespace sniper {

void MaterialProperty::Fields(engine::FieldVisitor& visit) {
  visit("Materials", Materials);
}

void MaterialProperty::Save(const engine::Material& material) {
  auto copy = engine::Material::CopyOf(material);
  held_.push_back(copy);
  Materials.push_back(copy);
}

}  // namespace sniper
