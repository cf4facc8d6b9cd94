// ScopeGuides: what the in-game interface shows about the view itself. An arrow at the edge of
// the screen for every living target outside the view (through the scope as well), pointing
// the way to turn; and, while the scope is up, the "lower" band along the bottom where letting
// go lowers the scope without firing (lit while the finger is in it). It makes its elements
// itself, under the interface it sits on.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class TypeRegistry;
}

namespace sniper {

class HumanBehaviour;

class ScopeGuides : public engine::Component {
 public:
  static inline engine::Ref<ScopeGuides> This;

  // Reference pixels between an arrow's centre and the screen's edge.
  float fArrowInset = 70;
  int nArrowSize = 84;
  engine::Color arrowColor{1, 0.55f, 0.15f, 1};

  void OnCreate() override;
  void OnDestroy() override;
  void OnLateUpdate() override;

  // The arrows shown now (one per living target outside the view).
  std::vector<engine::Entity*> ShownArrows() const;
  // The target an arrow points to.
  HumanBehaviour* ArrowTarget(const engine::Entity* arrow) const;
  engine::Entity* LowerBand() const { return band_.Get(); }

  // Whether a point projected to `screenPoint` lies outside the view; then `towards` is the
  // way to it across the screen: `sideways`, its right and up offsets from the eye.
  static bool OutsideView(engine::Vec3 screenPoint, engine::Vec2 screenSize, engine::Vec2 sideways,
                          engine::Vec2& towards);

 private:
  void Build();
  void UpdateArrows(bool show);
  void UpdateBand(bool scoped);

  engine::Ref<engine::Entity> root_;
  engine::Ref<engine::Entity> band_;
  std::vector<engine::Ref<engine::Entity>> arrows_;
  std::vector<engine::Ref<HumanBehaviour>> arrowTargets_;
  float pulse_ = 0;
};

void RegisterScopeGuideComponents(engine::TypeRegistry& types);

}  // namespace sniper
