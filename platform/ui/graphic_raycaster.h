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
  bool ignoreReversedGraphics_ = true;
  uint64_t enableOrder_ = 0;
};

// Whether `a` is drawn above `b` (both from RaycastAll's raycasters).
bool RaycastResultAbove(const RaycastResult& a, const RaycastResult& b);

}  // namespace engine
