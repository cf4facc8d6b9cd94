/*
 * Works out what a UI element is drawn with and which canvas it belongs to. Both answers are
 * computed from the entity's parents on each call, so nothing here needs refreshing after a move
 * in the tree.
 */
#include "platform/ui/graphic.h"

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/render/material.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

namespace engine {

Material* Graphic::GetMaterial() const {
  return material_.Get();
}
void Graphic::SetMaterial(Material* material) {
  material_.Reset(material);
}

Canvas* Graphic::GetCanvas() const {
  for (const Entity* e = &GetEntity(); e != nullptr; e = e->GetParent()) {
    auto* c = e->GetComponent<Canvas>();
    // A disabled canvas, or one waiting to be destroyed, is passed over and the search goes on
    // upwards.
    if (c != nullptr && c->IsEnabled() && !c->IsDestroyRequested()) return c;
  }
  return nullptr;
}

Color Graphic::GetDrawColor() const {
  Color c{color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
  // Alphas multiply: colour 0.5, tint 0.5 and groups 0.5 draw at 0.125.
  c.a *= CanvasGroup::GroupAlpha(GetEntity());
  return c;
}

void Graphic::Fields(FieldVisitor& visit) {
  visit("color", color_);
  visit("raycastTarget", raycastTarget_);
  visit("material", material_);
}

}  // namespace engine
