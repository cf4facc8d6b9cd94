/*
 * Tints one referenced material on request and does nothing while that reference is empty; the
 * stored default colour is not applied here.
 */
#include "gameplay/material_behaviour.h"

#include "platform/core/fields.h"

namespace sniper {

void MaterialBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("defaultColor", defaultColor);
  visit("material", material);
}

void MaterialBehaviour::Set(engine::Color color) {
  if (material) material->SetColor(color);
}

}  // namespace sniper
