// MaterialProperty: a renderer's own shared materials, saved while the hint
// outline replaces them.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/material.h"

namespace sniper {

class MaterialProperty : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Material>> Materials;

  void Fields(engine::FieldVisitor& visit) override;

  // Appends a snapshot of the material: the outline changes the renderer's own
  // copies in place, so a plain reference would no longer hold the old state.
  void Save(const engine::Material& material);

 private:
  std::vector<std::shared_ptr<engine::Material>> held_;
};

}  // namespace sniper
