// Shadow and Outline: effects on a graphic's entity that draw copies of the
// graphic offset by effectDistance in effectColor (an outline draws four).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class Graphic;

class Shadow : public Component {
 public:
  Color GetEffectColor() const { return effectColor_; }
  void SetEffectColor(Color color) { effectColor_ = color; }
  // In the graphic's local units: x right, y up.
  Vec2 GetEffectDistance() const { return effectDistance_; }
  void SetEffectDistance(Vec2 distance) { effectDistance_ = distance; }
  // The copies' alpha is multiplied by the graphic's.
  bool GetUseGraphicAlpha() const { return useGraphicAlpha_; }
  void SetUseGraphicAlpha(bool use) { useGraphicAlpha_ = use; }

  // The graphic on the same entity, if any.
  Graphic* GetGraphic() const;

  void Fields(FieldVisitor& visit) override;

 private:
  Color effectColor_{0, 0, 0, 0.5f};
  Vec2 effectDistance_{1, -1};
  bool useGraphicAlpha_ = true;
};

class Outline : public Shadow {};

}  // namespace engine
