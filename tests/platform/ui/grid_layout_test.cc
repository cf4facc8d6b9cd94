#include <gtest/gtest.h>

#include "platform/ui/grid_layout_group.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

class GridLayout : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Canvas");
    RectTransform& r = MakeRect("Grid", canvas->GetTransform(), {0.5f, 0.5f}, {300, 400});
    grid = r.GetEntity().AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 20});
    grid->SetPadding({5, 0, 7, 0});
    grid->SetConstraint(GridConstraint::FixedColumnCount);
    grid->SetConstraintCount(2);
    for (int i = 0; i < 5; ++i)
      cells.push_back(&MakeRect("Cell" + std::to_string(i), r, {0.5f, 0.5f}, {10, 10}));
    cells[2]->GetEntity().SetActive(false);  // inactive children take no cell
  }
  Vec2 At(int i) const { return cells[static_cast<size_t>(i)]->GetAnchoredPosition(); }

  Canvas* canvas = nullptr;
  GridLayoutGroup* grid = nullptr;
  std::vector<RectTransform*> cells;
};

TEST_F(GridLayout, TwoColumnsFromTheTopLeft) {
  grid->SetLayout();
  // Cells hang from the top-left corner: x = left + column step + half a cell,
  // y = -(top + row step) - half a cell.
  EXPECT_EQ(At(0), Vec2(55, -32));
  EXPECT_EQ(At(1), Vec2(165, -32));
  EXPECT_EQ(At(3), Vec2(55, -102));
  EXPECT_EQ(At(4), Vec2(165, -102));
  EXPECT_EQ(cells[0]->GetAnchorMin(), Vec2(0, 1));
  EXPECT_EQ(cells[0]->GetSize(), Vec2(100, 50));
  EXPECT_EQ(grid->GetColumnCount(), 2);
  EXPECT_EQ(grid->GetRowCount(), 2);
  // On screen: the grid's top-left corner is at (120, 680).
  EXPECT_EQ(cells[0]->GetPosition(), Vec3(120 + 55, 680 - 32, 0));

  // A flexible grid fits as many columns as the width allows: two here.
  grid->SetConstraint(GridConstraint::Flexible);
  grid->SetLayout();
  EXPECT_EQ(At(4), Vec2(165, -102));
}

TEST_F(GridLayout, CornerAxisAndAlignment) {
  grid->SetChildAlignment(TextAnchor::MiddleCenter);
  grid->SetLayout();
  // The 210 x 120 block is centred in what the padding leaves.
  EXPECT_EQ(At(0), Vec2(97.5f, -168.5f));
  grid->SetStartCorner(GridCorner::LowerRight);
  grid->SetLayout();
  EXPECT_EQ(At(0), Vec2(207.5f, -238.5f));
  grid->SetStartCorner(GridCorner::UpperLeft);
  grid->SetStartAxis(GridAxis::Vertical);
  grid->SetConstraint(GridConstraint::FixedRowCount);
  grid->SetLayout();
  // Columns fill first: the second cell goes below the first.
  EXPECT_EQ(At(1).x, At(0).x);
  EXPECT_EQ(At(1).y, At(0).y - 70);
}

TEST_F(GridLayout, RelaysOnlyWhenSomethingChanged) {
  rt->Step();
  EXPECT_EQ(At(1), Vec2(165, -32));
  // Code that moves a cell after the layout (a staggered grid) keeps its position.
  cells[1]->SetAnchoredPosition({165, 18});
  rt->Step();
  rt->Step();
  EXPECT_EQ(At(1), Vec2(165, 18));
  // A child appearing is a change: the next UI step lays out again.
  cells[2]->GetEntity().SetActive(true);
  rt->Step();
  EXPECT_EQ(At(1), Vec2(165, -32));
  EXPECT_EQ(At(2), Vec2(55, -102));
  EXPECT_EQ(At(4), Vec2(55, -172));
  // So is a new setting.
  grid->SetSpacing({0, 0});
  rt->Step();
  EXPECT_EQ(At(1), Vec2(155, -32));
}

}  // namespace
}  // namespace engine::test
