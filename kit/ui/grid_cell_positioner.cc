/*
 * Restacks the children of a grid layout in each late update. The column count, cell size, spacing
 * and padding are read afresh in each pass, so a changed setting takes effect in the next one. A
 * cell keeps its x and gets a new y.
 */
#include "kit/ui/grid_cell_positioner.h"

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/ui/grid_layout_group.h"

namespace kit {

void GridCellPositioner::OnCreate() {
  gridLayoutGroup = GetEntity().GetComponent<engine::GridLayoutGroup>();
}

void GridCellPositioner::OnLateUpdate() {
  engine::GridLayoutGroup* grid = gridLayoutGroup.Get();
  if (grid == nullptr) return;
  constraintCount = grid->GetConstraintCount();
  // One column is the plain layout; none (or fewer) has no columns to stagger.
  if (constraintCount <= 1) return;
  const engine::Vec2 cellSize = grid->GetCellSize();
  const engine::Vec2 spacing = grid->GetSpacing();
  const float topPadding = static_cast<float>(grid->GetPadding().top);
  engine::Transform& own = GetTransform();
  childCount = static_cast<int>(own.GetChildCount());
  for (int i = 0; i < childCount; ++i) {
    engine::RectTransform* cell = own.GetChild(static_cast<size_t>(i))->AsRect();
    // A child without a rect still uses up its index: with 3 columns, child 4 is row 1, column 1
    // whatever came before it.
    if (cell == nullptr) continue;
    rowNum = i / constraintCount;
    colNum = i % constraintCount;
    // Each row lies a cell height plus a gap lower: with height 100 and spacing 20, row 1 is 120
    // below row 0.
    baseHeight = topPadding - (static_cast<float>(rowNum) * cellSize.y +
                               static_cast<float>(rowNum + 1) * spacing.y);
    const float extra =
        colNum < static_cast<int>(additionalHeight.size()) ? additionalHeight[colNum] : 0;
    newPos = {cell->GetAnchoredPosition().x, baseHeight + extra};
    // Writing only a change keeps a settled grid from counting as moved every frame.
    if (cell->GetAnchoredPosition() != newPos) cell->SetAnchoredPosition(newPos);
  }
}

void GridCellPositioner::Fields(engine::FieldVisitor& visit) {
  visit("additionalHeight", additionalHeight);
}

}  // namespace kit
