// GridLayoutGroup: places its active children in a grid of equal cells. It lays
// out when asked (SetLayout) and in the UI event step when its layout is out of
// date (changed settings, children or size), never merely because a frame
// passed, so positions written by code after a layout stay until the next change.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/ui/text_anchor.h"

namespace engine {

class Entity;

struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool operator==(const RectOffset&) const = default;
  int Horizontal() const { return left + right; }
  int Vertical() const { return top + bottom; }

  void Fields(FieldVisitor& visit) {
    visit("left", left);
    visit("right", right);
    visit("top", top);
    visit("bottom", bottom);
  }
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

template <>
struct EnumNames<GridCorner> {
  static constexpr EnumValueName values[] = {
      {0, "UpperLeft"}, {1, "UpperRight"}, {2, "LowerLeft"}, {3, "LowerRight"}};
};
template <>
struct EnumNames<GridAxis> {
  static constexpr EnumValueName values[] = {{0, "Horizontal"}, {1, "Vertical"}};
};
template <>
struct EnumNames<GridConstraint> {
  static constexpr EnumValueName values[] = {
      {0, "Flexible"}, {1, "FixedColumnCount"}, {2, "FixedRowCount"}};
};

class GridLayoutGroup : public Component {
 public:
  RectOffset GetPadding() const { return padding_; }
  void SetPadding(RectOffset padding);
  Vec2 GetCellSize() const { return cellSize_; }
  void SetCellSize(Vec2 size);
  Vec2 GetSpacing() const { return spacing_; }
  void SetSpacing(Vec2 spacing);
  GridCorner GetStartCorner() const { return startCorner_; }
  void SetStartCorner(GridCorner corner);
  GridAxis GetStartAxis() const { return startAxis_; }
  void SetStartAxis(GridAxis axis);
  TextAnchor GetChildAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment);
  GridConstraint GetConstraint() const { return constraint_; }
  void SetConstraint(GridConstraint constraint);
  int GetConstraintCount() const { return constraintCount_; }
  void SetConstraintCount(int count);

  // Lays the children out now. Each cell gets anchors and size at the top-left of
  // this rectangle: anchor (0, 1), size delta = cell size, position by its pivot.
  void SetLayout();
  void SetDirty() { dirty_ = true; }
  // SetLayout when settings, the set of active children or the own size changed.
  void LayoutIfNeeded();

  // Columns and rows the current children occupy.
  int GetColumnCount() const;
  int GetRowCount() const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& visit) override;

 private:
  std::vector<Entity*> LayoutChildren() const;
  void CellCounts(int childCount, int& columns, int& rows) const;

  RectOffset padding_;
  Vec2 cellSize_{100, 100};
  Vec2 spacing_{0, 0};
  GridCorner startCorner_ = GridCorner::UpperLeft;
  GridAxis startAxis_ = GridAxis::Horizontal;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  GridConstraint constraint_ = GridConstraint::Flexible;
  int constraintCount_ = 2;

  bool dirty_ = true;
  std::vector<const Entity*> laidOut_;
  Vec2 laidOutSize_{-1, -1};
};

}  // namespace engine
