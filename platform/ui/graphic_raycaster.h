// GraphicRaycaster: finds the graphics of its canvas under a screen point, as
// they are placed on the screen (rotation, scale and, for camera canvases, the
// camera's projection), topmost first.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"

namespace engine {

class Canvas;
class Graphic;
class GraphicRaycaster;

struct RaycastResult {
  Ref<Entity> entity;
  Ref<Graphic> graphic;
  Ref<GraphicRaycaster> module;
  // Along the ray from the camera (from the pixel plane for an overlay).
  float distance = 0;
  Vec3 worldPosition{0, 0, 0};
  Vec2 screenPosition{0, 0};
  // Draw order within the root canvas: higher draws later, on top.
  int depth = 0;
  int sortingOrder = 0;
  // Position in the list it was returned in.
  int index = 0;

  bool IsValid() const { return static_cast<bool>(entity); }
};

class GraphicRaycaster : public Component {
 public:
  bool GetIgnoreReversedGraphics() const { return ignoreReversedGraphics_; }
  void SetIgnoreReversedGraphics(bool ignore) { ignoreReversedGraphics_ = ignore; }

  // Appends this canvas's hits under `screenPoint`, topmost first. Only graphics
  // that are enabled, raycast targets, on active entities, and under canvas
  // groups that all block raycasts take part.
  void Raycast(Vec2 screenPoint, std::vector<RaycastResult>& results);

  Canvas* GetCanvas() const;
  uint64_t GetEnableOrder() const { return enableOrder_; }

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& visit) override;

 private:
  friend class UiSystem;
  // The root canvas's tree as one list in walk order, with the components the
  // walk asks each entity for, kept until any entity gains or loses a child or
  // a component. Whether things are active is read at each cast.
  struct WalkNode {
    Entity* entity;
    Canvas* canvas;
    GraphicRaycaster* raycaster;
    uint32_t end;  // one past the last node of this entity's subtree
    uint32_t firstGraphic;
    uint32_t graphicCount;
  };
  void BuildWalk(Entity& root);
  void AddToWalk(Entity& e, bool isRoot);
  struct Cast;
  void WalkFrom(uint32_t index, GraphicRaycaster* owner, Cast& cast);

  std::vector<WalkNode> walk_;
  std::vector<Graphic*> walkGraphics_;
  Entity* walkRoot_ = nullptr;
  uint64_t walkVersion_ = ~uint64_t{0};
  mutable Canvas* canvas_ = nullptr;
  mutable uint64_t canvasVersion_ = ~uint64_t{0};

  bool ignoreReversedGraphics_ = true;
  uint64_t enableOrder_ = 0;
};

// Whether `a` is drawn above `b` (both from RaycastAll's raycasters).
bool RaycastResultAbove(const RaycastResult& a, const RaycastResult& b);

}  // namespace engine
