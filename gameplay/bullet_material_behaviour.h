// BulletMaterialBehaviour: put on scenery; names the impact effect spawned where a
// shot hits this entity or one of its descendants.
#pragma once

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/object.h"

namespace sniper {

class BulletMaterialBehaviour : public engine::Component {
 public:
  engine::Ref<engine::Entity> sample;

  void Fields(engine::FieldVisitor& visit) override;
};

}  // namespace sniper
