// MainUI: the static way to the interface canvas and to copies of resource
// templates placed inside it.
#pragma once

#include <string_view>

#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace sniper {

class CanvasBehaviour;

class MainUI {
 public:
  // The play root's interface canvas; none before the interface scene has loaded.
  static CanvasBehaviour* Canvas();
  // A copy of the template at `source` inside the canvas, keeping its authored
  // local placement. None for an empty path, a missing template or no canvas.
  static engine::Transform* Create(std::string_view source);
  // As above, then placed at world (x, y, 0) with no rotation and unit scale. A
  // copy whose root is not a UI rectangle answers none but stays in the canvas.
  static engine::RectTransform* Create(engine::Vec2 position, std::string_view source);

 private:
  static engine::RectTransform* CanvasRect();
};

}  // namespace sniper
