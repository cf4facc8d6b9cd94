/*
 * Checks that anchors, pivot, size delta and offsets turn into the right rectangles on screen.
 * Elements are built through the UI fixture on a 540 x 960 screen, and WorldRect maps two opposite
 * corners into screen pixels for the comparison. One test runs a table of placements under an
 * off-centre panel, one stretches an element over a scaled canvas, and one converts between world
 * and anchored positions. Y grows upwards, so a rectangle's x and y name its bottom-left corner.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas_scaler.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

using RectLayout = UiTest;

void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

struct LayoutCase {
  const char* label;
  Vec2 anchorMin, anchorMax, pivot;
  Vec2 sizeDelta, anchoredPosition;
  Rect world;  // expected, in screen pixels
};

TEST_F(RectLayout, ChildrenOfAPanelLandWhereTheirAnchorsSay) {
  Canvas* canvas = MakeCanvas("Canvas");
  // Panel 400 x 300 centred at (280, 500): it spans (80, 350) to (480, 650).
  RectTransform& panel =
      MakeRect("Panel", canvas->GetTransform(), {0.5f, 0.5f}, {400, 300}, {10, 20});
  // The last row, traced: the anchors span x 180 to 380 and y 350 to 650, and the size delta (10,
  // -100) makes that 210 x 200. Pivot (0, 1) is the top-left corner, placed at (180 + 5, 650 - 7)
  // = (185, 643), so the bottom edge is at 643 - 200 = 443.
  const LayoutCase cases[] = {
      {"stretch fills the parent",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {80, 350, 400, 300}},
      // offsetMin (10, 20), offsetMax (-30, -40) with a centred pivot.
      {"stretch with insets",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {-40, -60},
       {-10, -10},
       {90, 370, 360, 240}},
      {"top-right corner, pivot on the corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {50, 60},
       {-5, -5},
       {425, 585, 50, 60}},
      {"bottom-left corner, pivot centred",
       {0, 0},
       {0, 0},
       {0.5f, 0.5f},
       {20, 10},
       {10, 5},
       {80, 350, 20, 10}},
      {"horizontal stretch across the middle, pivot at its bottom",
       {0, 0.5f},
       {1, 0.5f},
       {0.5f, 0},
       {-20, 40},
       {0, 10},
       {90, 510, 380, 40}},
      {"anchors apart, pivot off centre",
       {0.25f, 0},
       {0.75f, 1},
       {0, 1},
       {10, -100},
       {5, -7},
       {185, 443, 210, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RectTransform& r = MakeRect(c.label, panel, {0, 0}, {0, 0});
    r.SetAnchorMin(c.anchorMin);
    r.SetAnchorMax(c.anchorMax);
    r.SetPivot(c.pivot);
    r.SetSizeDelta(c.sizeDelta);
    r.SetAnchoredPosition(c.anchoredPosition);
    ExpectRect(WorldRect(r), c.world);
    // The offsets are the same placement seen from the anchors' corners.
    Vec2 offsetMin = r.GetOffsetMin();
    Vec2 offsetMax = r.GetOffsetMax();
    // Both offsets are read before either is written, so the pair describes one placement. For the
    // last row they are (5, 93) and (15, -7); writing them back must restore the same size delta
    // and position.
    r.SetOffsetMin(offsetMin);
    r.SetOffsetMax(offsetMax);
    EXPECT_NEAR(r.GetSizeDelta().x, c.sizeDelta.x, 1e-4f);
    EXPECT_NEAR(r.GetAnchoredPosition().y, c.anchoredPosition.y, 1e-4f);
    ExpectRect(WorldRect(r), c.world);
  }
}

TEST_F(RectLayout, FullScreenStretchFillsTheScaledCanvas) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->GetEntity().AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  // Width and height both scale by 0.5 (540 / 1080 and 960 / 1920), so the match weight cannot
  // change the result.
  scaler->SetMatchWidthOrHeight(0.5f);
  // Authored somewhere odd first, then stretched the way the kit does it.
  RectTransform& r = MakeRect("Screen", canvas->GetTransform(), {0.2f, 0.7f}, {33, 44}, {5, 6});
  r.SetLocalScale({2, 3, 1});
  r.SetLocalEulerAngles({0, 0, 45});
  r.SetAnchorMin({0, 0});
  r.SetAnchorMax({1, 1});
  r.SetOffsetMin({0, 0});          // Left(0), Bottom(0)
  r.SetOffsetMax({-0.0f, -0.0f});  // Right(0), Top(0)
  r.SetAnchoredPosition({0, 0});
  Vec3 p = r.GetLocalPosition();
  r.SetLocalPosition({p.x, p.y, 0});
  r.SetLocalScale({1, 1, 1});
  // WorldRect looks at two corners, so the 45 degree turn from above has to be undone before it
  // can give the true bounds.
  r.SetLocalRotation(Quat(1, 0, 0, 0));
  EXPECT_EQ(r.GetSize(), Vec2(1080, 1920));
  ExpectRect(WorldRect(r), {0, 0, 540, 960});
}

TEST_F(RectLayout, WorldAndAnchoredPositionsConvertBothWays) {
  // A reference anchored at the centre of a canvas of scale factor 1: its anchored
  // position is the screen point minus half the screen size.
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform& ref = MakeRect("Reference", canvas->GetTransform(), {0.5f, 0.5f}, {0, 0});
  ref.SetPosition({100, 200, 0});
  EXPECT_EQ(ref.GetAnchoredPosition(), Vec2(100 - 270, 200 - 480));
  // The way back: 270 - 20 = 250 and 480 + 35 = 515.
  ref.SetAnchoredPosition({-20, 35});
  EXPECT_EQ(ref.GetPosition(), Vec3(250, 515, 0));
}

}  // namespace
}  // namespace engine::test
