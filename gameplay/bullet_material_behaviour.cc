/*
 * Ties the impact effect reference to the authored field "sample".
 */
#include "gameplay/bullet_material_behaviour.h"

#include "platform/core/fields.h"

void BulletMaterialBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("sample", sample);
}
