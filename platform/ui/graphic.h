// Graphic: the base of every drawn UI element (image, raw image, text). It holds
// the colour, the raycast-target flag and an optional material, and finds the
// canvas it belongs to.
#pragma once

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace engine {

class Canvas;
class Material;

class Graphic : public Component {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  bool GetRaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }
  Material* GetMaterial() const;
  void SetMaterial(Material* material);

  // The nearest enabled canvas among the entity and its parents.
  Canvas* GetCanvas() const;
  RectTransform* GetRectTransform() const { return GetEntity().GetRectTransform(); }

  // The tint of a selectable's colour transition; kept apart from the colour so
  // code that writes the colour and the transition do not overwrite each other.
  Color GetTransitionTint() const { return tint_; }
  void SetTransitionTint(Color tint) { tint_ = tint; }
  // What the backend draws with: colour × transition tint, alpha × the canvas groups' alpha.
  Color GetDrawColor() const;

  // Sizes the rectangle to the content's own size (sprite, texture); nothing by default.
  virtual void SetNativeSize() {}

  void Fields(FieldVisitor& visit) override;

 protected:
  Color color_ = Color::White();
  bool raycastTarget_ = true;
  Ref<Material> material_;
  Color tint_ = Color::White();
};

}  // namespace engine
