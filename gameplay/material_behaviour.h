// MaterialBehaviour: a colour setter for one material, with the colour the
// content chose as its default.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/material.h"

namespace sniper {

class MaterialBehaviour : public engine::Component {
 public:
  engine::Color defaultColor{1, 1, 1, 1};
  engine::Ref<engine::Material> material;

  void Fields(engine::FieldVisitor& visit) override;
  void Set(engine::Color color);
  engine::Color GetDefaultColor() const { return defaultColor; }
};

}  // namespace sniper
