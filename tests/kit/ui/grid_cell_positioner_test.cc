/*
 * Tests a component that shifts grid cells vertically by an extra amount per column once the grid
 * has laid them out. The fixture builds seven cells in three columns below a canvas; a test then
 * adds the positioner and steps the runtime so that it can act. Expected x values come from the
 * grid's own layout, while y values are worked out by hand, with lower rows at more negative
 * heights. The later tests cover grids where the layout's result has to stand: a single column, no
 * grid at all, and a column count of 0 read from content.
 */
#include "kit/ui/grid_cell_positioner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ui/register_resolution_joystick.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/scene/content.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid_layout_group.h"
#include "support/probe.h"

using namespace kit;

namespace {

using engine::Vec2;

class GridCellPositionerTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    RegisterResolutionAndJoystickComponents(rt->Types());
    canvas = engine::Entity::Create("Canvas", /*rect=*/true);
    canvas->AddComponent<engine::Canvas>();
    engine::Entity* e = engine::Entity::Create("Grid", &canvas->GetTransform(), /*rect=*/true);
    e->GetRectTransform()->SetSizeDelta({400, 400});
    grid = e->AddComponent<engine::GridLayoutGroup>();
    grid->SetConstraint(engine::GridConstraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    grid->SetCellSize({80, 100});
    grid->SetSpacing({5, 10});
    // Seven cells in three columns make two full rows and a last row with one cell, so an
    // incomplete row is covered as well.
    for (int i = 0; i < 7; ++i)
      cells.push_back(
          engine::Entity::Create("Cell" + std::to_string(i), &e->GetTransform(), /*rect=*/true)
              ->GetRectTransform());
  }

  // The entity is switched off while the component is added and filled, so that the positioner
  // first becomes active with its list already in place.
  GridCellPositioner* AddPositioner(std::vector<float> additionalHeight) {
    engine::Entity& e = grid->GetEntity();
    e.SetActive(false);
    auto* positioner = e.AddComponent<GridCellPositioner>();
    positioner->additionalHeight = std::move(additionalHeight);
    e.SetActive(true);
    return positioner;
  }

  // Where the grid itself puts each cell.
  std::vector<Vec2> LaidOut() {
    grid->SetLayout();
    std::vector<Vec2> out;
    for (auto* c : cells) out.push_back(c->GetAnchoredPosition());
    return out;
  }

  engine::Entity* canvas = nullptr;
  engine::GridLayoutGroup* grid = nullptr;
  std::vector<engine::RectTransform*> cells;
};

TEST_F(GridCellPositionerTest, CellsTakeTheirRowHeightPlusTheirColumnsExtra) {
  struct Case {
    const char* what;
    int topPadding;
    std::vector<float> additionalHeight;
    float extra[3];  // per column
  };
  // The extras may be negative. In the padding case, column 2 of row 0 ends at 20 - 10 - 5 = 5.
  const Case cases[] = {
      {"every column listed", 0, {0, 50, 0}, {0, 50, 0}},
      {"top padding raises every row", 20, {5, 0, -5}, {5, 0, -5}},
      // A short or empty list counts the missing columns as 0 instead of reading past it.
      {"a short list", 0, {0, 50}, {0, 50, 0}},
      {"no list", 0, {}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RectOffset padding;
    padding.top = c.topPadding;
    grid->SetPadding(padding);
    // Taken before the positioner exists, so these are the grid's own positions; only their x is
    // used below.
    const std::vector<Vec2> laidOut = LaidOut();
    GridCellPositioner* positioner = AddPositioner(c.additionalHeight);
    rt->Step();
    for (size_t i = 0; i < cells.size(); ++i) {
      const int row = static_cast<int>(i) / 3;
      const int column = static_cast<int>(i) % 3;
      // The height is computed from nothing but padding, cell height 100 and spacing 10, not from
      // the laid-out y. Cell 4 is in row 1: 0 - (100 + 2 * 10) = -120, and with a top padding of
      // 20 it is -100, since the padding counts upwards.
      const float baseHeight = static_cast<float>(c.topPadding) - (row * 100.f + (row + 1) * 10.f);
      EXPECT_EQ(cells[i]->GetAnchoredPosition(), Vec2(laidOut[i].x, baseHeight + c.extra[column]))
          << "cell " << i;
    }
    rt->Step();
    EXPECT_EQ(cells[4]->GetAnchoredPosition().y,
              static_cast<float>(c.topPadding) - 120 + c.extra[1])
        << "the grid does not lay the cells out again on its own";
    // All cases share one grid, so the positioner has to be gone before the next case adds its
    // own; the step lets the destruction take effect.
    rt->Destroy(positioner);
    rt->Step();
  }
}

TEST_F(GridCellPositionerTest, CellFourOfThreeColumnsRisesByItsColumnsExtra) {
  // Only the horizontal sizes differ from SetUp. Height 100 and vertical spacing 10 are unchanged,
  // so row 1 still lies at -120.
  grid->SetSpacing({0, 10});
  grid->SetCellSize({100, 100});
  AddPositioner({0, 50, 0});
  rt->Step();
  EXPECT_EQ(cells[4]->GetAnchoredPosition().y, -70) << "row 1, column 1: -120 + 50";
}

TEST_F(GridCellPositionerTest, OneColumnIsLeftToTheLayout) {
  grid->SetConstraintCount(1);
  AddPositioner({40, 40, 40});
  rt->Step();
  // The positions are copied before LaidOut is called, because LaidOut runs the layout again and
  // would wipe out a shift that this test is meant to notice.
  std::vector<Vec2> after;
  for (auto* cell : cells) after.push_back(cell->GetAnchoredPosition());
  EXPECT_EQ(after, LaidOut());

  // Without a grid on its entity it does nothing.
  engine::Entity* bare = engine::Entity::Create("Bare", /*rect=*/true);
  engine::RectTransform* child =
      engine::Entity::Create("Child", &bare->GetTransform(), /*rect=*/true)->GetRectTransform();
  // A position set by hand shows up any write by the positioner as a difference from (3, 4).
  child->SetAnchoredPosition({3, 4});
  bare->AddComponent<GridCellPositioner>()->additionalHeight = {1, 2};
  rt->Step();
  EXPECT_EQ(child->GetAnchoredPosition(), Vec2(3, 4));
}

// A count of 0 would divide by zero, in the layout as in the stagger.
TEST_F(GridCellPositionerTest, AGridWithoutColumnsFromContentIsLeftToTheLayout) {
  const char* text = R"({"name": "Loaded", "rect": {"size": [300, 300]},
    "components": [
      {"type": "GridLayoutGroup", "constraint": "FixedColumnCount", "constraintCount": 0},
      {"type": "GridCellPositioner", "additionalHeight": [40, 40]}],
    "children": [{"name": "A", "rect": {}}, {"name": "B", "rect": {}}]})";
  std::vector<std::shared_ptr<engine::Entity>> roots;
  ASSERT_TRUE(engine::LoadContentText(*rt, text, "grid.json", nullptr, roots));
  engine::Entity* loaded = rt->Instantiate(*roots[0], &canvas->GetTransform());
  rt->Step();
  rt->Step();
  auto* loadedGrid = loaded->GetComponent<engine::GridLayoutGroup>();
  // The content asks for 0 columns but the grid reports 1, which makes this the single-column case
  // again.
  EXPECT_EQ(loadedGrid->GetConstraintCount(), 1);
  const Vec2 a = loaded->GetChild(0)->GetRectTransform()->GetAnchoredPosition();
  const Vec2 b = loaded->GetChild(1)->GetRectTransform()->GetAnchoredPosition();
  // Both positions were saved by value above. If running the layout once more moves neither child,
  // the frames before had left the layout's result untouched.
  loadedGrid->SetLayout();
  EXPECT_EQ(a, loaded->GetChild(0)->GetRectTransform()->GetAnchoredPosition());
  EXPECT_EQ(b, loaded->GetChild(1)->GetRectTransform()->GetAnchoredPosition());
}

}  // namespace
