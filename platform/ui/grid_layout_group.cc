/*
 * Divides this rectangle into equal cells and writes anchors, size and position into each child
 * that takes part. The setters only store a value and raise a dirty flag; positions change when
 * SetLayout runs, either called directly or through LayoutIfNeeded. Both work from the same
 * filtered child list, and the number of children in it decides the columns and rows, for the
 * layout and for the public counts alike. SetLayout ends by recording the children and size it
 * used, which later checks compare against.
 */
#include "platform/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>

#include "platform/core/entity.h"
#include "platform/ui/ui_system.h"

namespace engine {

void GridLayoutGroup::SetPadding(RectOffset padding) {
  padding_ = padding;
  dirty_ = true;
}
void GridLayoutGroup::SetCellSize(Vec2 size) {
  cellSize_ = size;
  dirty_ = true;
}
void GridLayoutGroup::SetSpacing(Vec2 spacing) {
  spacing_ = spacing;
  dirty_ = true;
}
void GridLayoutGroup::SetStartCorner(GridCorner corner) {
  startCorner_ = corner;
  dirty_ = true;
}
void GridLayoutGroup::SetStartAxis(GridAxis axis) {
  startAxis_ = axis;
  dirty_ = true;
}
void GridLayoutGroup::SetChildAlignment(TextAnchor alignment) {
  childAlignment_ = alignment;
  dirty_ = true;
}
void GridLayoutGroup::SetConstraint(GridConstraint constraint) {
  constraint_ = constraint;
  dirty_ = true;
}
void GridLayoutGroup::SetConstraintCount(int count) {
  constraintCount_ = std::max(1, count);
  dirty_ = true;
}

// Keeps the children's order, which becomes the cell order. A child left out takes no cell, so
// those after it move up and leave no gap.
std::vector<Entity*> GridLayoutGroup::LayoutChildren() const {
  std::vector<Entity*> out;
  for (auto& c : GetEntity().Children())
    if (c->IsActiveSelf() && !c->IsDestroyRequested() && c->GetRectTransform() != nullptr)
      out.push_back(c.get());
  return out;
}

// Never reports less than one column and one row, even without children. The result is what is
// occupied, not what was asked: 4 children under a fixed count of 3 columns, filled vertically,
// need 2 rows, so each column takes 2 and only 2 columns are reported.
void GridLayoutGroup::CellCounts(int childCount, int& columns, int& rows) const {
  const RectTransform* own = GetEntity().GetRectTransform();
  Vec2 size = own ? own->GetSize() : Vec2(0);
  int n = std::max(childCount, 0);
  int x = 1;
  int y = 1;
  // n cells need n - 1 gaps, so one spacing is added before dividing: 320 available with cells of
  // 100 and spacing 10 gives 330 / 110 = 3. The 0.001 keeps an exact fit from losing a cell to
  // float rounding.
  auto fit = [](float available, float cell, float spacing) {
    float step = cell + spacing;
    // A zero step would divide by zero and a negative one has no meaningful count, so the axis
    // gets one cell.
    if (step <= 0) return 1;
    return std::max(1, static_cast<int>(std::floor((available + spacing + 0.001f) / step)));
  };
  switch (constraint_) {
    case GridConstraint::FixedColumnCount:
      x = constraintCount_;
      y = n > x ? static_cast<int>(std::ceil(n / static_cast<float>(x) - 0.001f)) : 1;
      break;
    case GridConstraint::FixedRowCount:
      y = constraintCount_;
      x = n > y ? static_cast<int>(std::ceil(n / static_cast<float>(y) - 0.001f)) : 1;
      break;
    case GridConstraint::Flexible:
      x = fit(size.x - padding_.Horizontal(), cellSize_.x, spacing_.x);
      y = fit(size.y - padding_.Vertical(), cellSize_.y, spacing_.y);
      break;
  }
  // The counts the children really occupy along each axis.
  int perMain = startAxis_ == GridAxis::Horizontal ? x : y;
  // Integer division rounded up: 7 children at 3 per line give (7 + 2) / 3 = 3 lines.
  int lines = n > 0 ? (n + perMain - 1) / perMain : 1;
  if (startAxis_ == GridAxis::Horizontal) {
    columns = std::clamp(x, 1, std::max(1, n));
    rows = std::clamp(y, 1, lines);
  } else {
    rows = std::clamp(y, 1, std::max(1, n));
    columns = std::clamp(x, 1, lines);
  }
  // Rows beyond a fixed or flexible count still hold the overflow children.
  if (startAxis_ == GridAxis::Horizontal)
    rows = std::max(rows, lines);
  else
    columns = std::max(columns, lines);
}

int GridLayoutGroup::GetColumnCount() const {
  int c, r;
  CellCounts(static_cast<int>(LayoutChildren().size()), c, r);
  return c;
}

int GridLayoutGroup::GetRowCount() const {
  int c, r;
  CellCounts(static_cast<int>(LayoutChildren().size()), c, r);
  return r;
}

void GridLayoutGroup::SetLayout() {
  std::vector<Entity*> children = LayoutChildren();
  const RectTransform* own = GetEntity().GetRectTransform();
  Vec2 size = own ? own->GetSize() : Vec2(0);
  int n = static_cast<int>(children.size());
  int columns, rows;
  CellCounts(n, columns, rows);
  int perMain = startAxis_ == GridAxis::Horizontal ? columns : rows;

  Vec2 required(columns * cellSize_.x + (columns - 1) * spacing_.x,
                rows * cellSize_.y + (rows - 1) * spacing_.y);
  // Offsets from the top-left corner, x rightwards and y downwards.
  float startX =
      padding_.left + (size.x - required.x - padding_.Horizontal()) * AnchorX(childAlignment_);
  // The alignment factor shares out the space left after grid and padding. That space is negative
  // when the grid is taller than the room it has.
  float startY =
      padding_.top + (size.y - required.y - padding_.Vertical()) * AnchorDown(childAlignment_);
  bool fromRight = startCorner_ == GridCorner::UpperRight || startCorner_ == GridCorner::LowerRight;
  bool fromBottom = startCorner_ == GridCorner::LowerLeft || startCorner_ == GridCorner::LowerRight;

  for (int i = 0; i < n; ++i) {
    // With 3 per line, child 4 gets 4 % 3 = 1 along the start axis and 4 / 3 = 1 across it.
    int col = startAxis_ == GridAxis::Horizontal ? i % perMain : i / perMain;
    int row = startAxis_ == GridAxis::Horizontal ? i / perMain : i % perMain;
    // Mirrors within the occupied columns, so a short last row stays on the starting side: with 3
    // columns, column 0 becomes 2.
    if (fromRight) col = columns - 1 - col;
    if (fromBottom) row = rows - 1 - row;
    RectTransform* rect = children[static_cast<size_t>(i)]->GetRectTransform();
    float x = startX + (cellSize_.x + spacing_.x) * col;
    float y = startY + (cellSize_.y + spacing_.y) * row;
    Vec2 pivot = rect->GetPivot();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    rect->SetSizeDelta(cellSize_);
    // Places the pivot relative to the top-left anchor, with y pointing up. A 100 by 100 cell at x
    // 110, y 0 with a centred pivot goes to (160, -50).
    rect->SetAnchoredPosition({x + cellSize_.x * pivot.x, -y - cellSize_.y * (1 - pivot.y)});
  }

  laidOut_.assign(children.begin(), children.end());
  laidOutSize_ = size;
  dirty_ = false;
}

void GridLayoutGroup::LayoutIfNeeded() {
  if (!dirty_) {
    std::vector<Entity*> children = LayoutChildren();
    const RectTransform* own = GetEntity().GetRectTransform();
    Vec2 size = own ? own->GetSize() : Vec2(0);
    // Children and size can change without a setter being called, so a lowered flag is not enough.
    // The comparison is by position in the list, so reordering the children also causes a new
    // layout.
    bool same = size == laidOutSize_ && children.size() == laidOut_.size() &&
                std::equal(children.begin(), children.end(), laidOut_.begin());
    if (same) return;
  }
  SetLayout();
}

void GridLayoutGroup::OnEnable() {
  dirty_ = true;
  UiSystem::Of(GetRuntime()).Add(this);
}

void GridLayoutGroup::OnDisable() {
  if (auto* ui = GetRuntime().FindService<UiSystem>()) ui->Remove(this);
}

void GridLayoutGroup::Fields(FieldVisitor& visit) {
  visit("padding", padding_);
  visit("cellSize", cellSize_);
  visit("spacing", spacing_);
  visit("startCorner", startCorner_);
  visit("startAxis", startAxis_);
  visit("childAlignment", childAlignment_);
  visit("constraint", constraint_);
  visit("constraintCount", constraintCount_);
  // Content may say 0 or less; the cell counts divide by it.
  constraintCount_ = std::max(1, constraintCount_);
}

}  // namespace engine
