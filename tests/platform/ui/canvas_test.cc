/*
 * Checks how a root canvas drives its own rectangle from the screen, while a nested canvas is left
 * to its parent. The shared UI fixture starts with a 540 x 960 screen, so the expected centre is
 * (270, 480) until a test resizes it. The tests change the screen or the parents and then read
 * with no frame step in between, so the read, the cast or the UpdateLayout call itself has to
 * bring the layout up to date.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "platform/core/entity.h"
#include "platform/ui/canvas_scaler.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

using CanvasRoot = UiTest;

// One row of the table: scale is the expected factor, and a reference of {0, 0} means the canvas
// gets no CanvasScaler.
struct ScalerCase {
  const char* label;
  Vec2 screen;
  Vec2 reference;
  float match;
  float scale;
};

TEST_F(CanvasRoot, OverlayRootIsScreenPixelsDividedByTheScaleFactor) {
  const ScalerCase cases[] = {
      {"no scaler", {540, 960}, {0, 0}, 0, 1},
      {"reference 1080x1920, match 0.5, on 540x960", {540, 960}, {1080, 1920}, 0.5f, 0.5f},
      // Width ratio 0.5, height ratio 0.25: the logarithmic blend gives their geometric mean.
      {"log blend between unequal ratios", {540, 480}, {1080, 1920}, 0.5f, std::sqrt(0.5f * 0.25f)},
      {"match width", {540, 480}, {1080, 1920}, 0, 0.5f},
      {"match height", {540, 480}, {1080, 1920}, 1, 0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    rt->Service<Screen>().SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    Canvas* canvas = MakeCanvas(c.label);
    if (c.reference.x > 0) {
      auto* scaler = canvas->GetEntity().AddComponent<CanvasScaler>();
      scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
      scaler->SetReferenceResolution(c.reference);
      scaler->SetMatchWidthOrHeight(c.match);
    }
    RectTransform& rect = canvas->GetRectTransform();
    EXPECT_NEAR(canvas->GetScaleFactor(), c.scale, 1e-5f);
    // The size is in canvas units, so it grows as the scale shrinks: 540 x 960 at 0.5 gives 1080 x
    // 1920, the reference itself.
    EXPECT_NEAR(rect.GetSize().x, c.screen.x / c.scale, 1e-2f);
    EXPECT_NEAR(rect.GetSize().y, c.screen.y / c.scale, 1e-2f);
    Vec3 p = rect.GetPosition();
    EXPECT_NEAR(p.x, c.screen.x / 2, 1e-3f);
    EXPECT_NEAR(p.y, c.screen.y / 2, 1e-3f);
    EXPECT_NEAR(p.z, 0, 1e-6f);
    EXPECT_NEAR(rect.GetLocalScale().x, c.scale, 1e-5f);
    // World space is screen pixels: the rectangle covers the screen exactly.
    Rect world = WorldRect(rect);
    EXPECT_NEAR(world.x, 0, 1e-2f);
    EXPECT_NEAR(world.y, 0, 1e-2f);
    EXPECT_NEAR(world.width, c.screen.x, 1e-2f);
    EXPECT_NEAR(world.height, c.screen.y, 1e-2f);
    // Removes this row's canvas, so the next row's resize and layout involve only its own.
    rt->Destroy(&canvas->GetEntity());
    rt->Step();
  }
}

TEST_F(CanvasRoot, FollowsTheScreenWhenAskedWithoutWaitingForAFrame) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform& centre = MakeRect("Centre", canvas->GetTransform(), {0.5f, 0.5f}, {10, 10});
  EXPECT_EQ(centre.GetPosition(), Vec3(270, 480, 0));
  rt->Service<Screen>().SetSize(1080, 1920);
  canvas->UpdateLayout();
  EXPECT_EQ(centre.GetPosition(), Vec3(540, 960, 0));
  // A raycast asks for the layout itself.
  rt->Service<Screen>().SetSize(200, 100);
  // The middle of the new screen is (100, 50); with the old layout Dot would sit at (540, 960) and
  // the cast would miss it.
  MakeImage("Dot", canvas->GetTransform(), {0, 0}, {4, 4});
  EXPECT_THAT(HitNames({100, 50}), ::testing::ElementsAre("Dot"));
}

TEST_F(CanvasRoot, RootUnderAPlainTransformStillCoversTheScreen) {
  Entity* holder = Entity::Create("Manager");
  // The canvas must cancel this move, tilt and doubling: if the parent's scale leaked through, the
  // world size would be 1080 x 1920 instead of 540 x 960.
  holder->GetTransform().SetPosition({30, -40, 7});
  holder->GetTransform().SetLocalScale({2, 2, 2});
  holder->GetTransform().SetLocalEulerAngles({0, 0, 30});
  Entity* e = Entity::Create("CommonUI", &holder->GetTransform(), true);
  auto* canvas = e->AddComponent<Canvas>();
  RectTransform& rect = canvas->GetRectTransform();
  Vec3 p = rect.GetPosition();
  EXPECT_NEAR(p.x, 270, 1e-3f);
  EXPECT_NEAR(p.y, 480, 1e-3f);
  Rect world = WorldRect(rect);
  EXPECT_NEAR(world.width, 540, 1e-2f);
  EXPECT_NEAR(world.height, 960, 1e-2f);
  // A nested canvas is laid out by its parent, not driven.
  RectTransform& inner = MakeRect("Inner", rect, {0, 0}, {100, 50}, {60, 40});
  auto* nested = inner.GetEntity().AddComponent<Canvas>();
  EXPECT_FALSE(nested->IsRootCanvas());
  nested->UpdateLayout();
  // Driven as a root, it would have become 540 x 960.
  EXPECT_EQ(inner.GetSize(), Vec2(100, 50));
  EXPECT_NEAR(inner.GetPosition().x, 60, 1e-3f);
  EXPECT_EQ(nested->GetRootCanvas(), canvas);
  // A canvas added to a plain entity makes it a UI rectangle.
  Entity* plain = Entity::Create("Plain");
  plain->AddComponent<Canvas>();
  // Stops here on null, since the next line dereferences the rectangle.
  ASSERT_NE(plain->GetRectTransform(), nullptr);
  EXPECT_EQ(plain->GetRectTransform()->GetPosition(), Vec3(270, 480, 0));
}

}  // namespace
}  // namespace engine::test
