// GridCellPositioner: staggers the cells of a grid layout vertically by column.
// After all per-frame work it moves every cell of the grid on its entity to the
// height of its row plus the extra height of its column; the grid itself only
// lays out again when its layout goes out of date, so the stagger holds.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class GridLayoutGroup;
}

namespace kit {

class GridCellPositioner : public engine::Component {
 public:
  // Extra height of each column, left to right; a column without an entry gets none.
  std::vector<float> additionalHeight;

  void OnCreate() override;
  void OnLateUpdate() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  engine::Ref<engine::GridLayoutGroup> gridLayoutGroup;
  // The cell being placed.
  int constraintCount = 0;
  int childCount = 0;
  int colNum = 0;
  int rowNum = 0;
  float baseHeight = 0;
  engine::Vec2 newPos{0, 0};
};

}  // namespace kit
