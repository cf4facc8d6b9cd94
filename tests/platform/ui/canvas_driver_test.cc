#include <gtest/gtest.h>

#include "platform/device/screen.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

using CanvasDriver = UiTest;

// A root canvas's rectangle is current whenever it is read, without a frame in
// between: after a screen resize, and for its children's layout.
TEST_F(CanvasDriver, RootRectangleFollowsTheScreenAtOnce) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform& child = MakeRect("Panel", canvas->GetTransform(), {1, 1}, {100, 100}, {0, 0});
  RectTransform& root = *canvas->GetEntity().GetRectTransform();
  EXPECT_EQ(root.GetSize(), Vec2(540, 960));
  rt->Service<Screen>().SetSize(1080, 1920);
  EXPECT_EQ(root.GetSize(), Vec2(1080, 1920));
  EXPECT_EQ(root.GetPosition(), Vec3(540, 960, 0));
  // A child anchored at the top-right corner sits there in screen pixels.
  Vec3 corner = child.GetPosition();
  EXPECT_FLOAT_EQ(corner.x, 1080);
  EXPECT_FLOAT_EQ(corner.y, 1920);
}

}  // namespace
}  // namespace engine::test
