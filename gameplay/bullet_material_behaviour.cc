/*
 * Exposes the effect entity to the field visitor as "sample".
 */
#include "gameplay/bullet_material_behaviour.h"

#include "platform/core/fields.h"

namespace sniper {

void BulletMaterialBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("sample", sample);
}

}  // namespace sniper
