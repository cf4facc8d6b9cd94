#include <gtest/gtest.h>

#include <functional>

#include "platform/render/camera.h"
#include "platform/ui/canvas_scaler.h"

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

// The root canvas lays out again when something its layout reads changed, and
// not for pointer casts, reads or moves elsewhere.
TEST_F(CanvasDriver, LayoutRunsAgainOnlyWhenWhatItReadsChanged) {
  Entity* holder = Entity::Create("Holder");
  Canvas* canvas = MakeCanvas("Canvas");
  canvas->GetTransform().SetParent(&holder->GetTransform(), false);
  RectTransform& root = *canvas->GetEntity().GetRectTransform();
  Image* image = MakeImage("Button", root, {0, 0}, {100, 100});
  auto* scaler = canvas->GetEntity().AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(ScaleMode::ConstantPhysicalSize);
  Transform& elsewhere = Entity::Create("Elsewhere")->GetTransform();
  (void)root.GetRect();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool relayout;
  };
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"a pointer cast",
       [&] {
         (void)HitNames({270, 480});
       },
       false},
      {"reads of the canvas and its element",
       [&] {
         (void)root.GetPosition();
         (void)image->GetRectTransform()->GetRect();
       },
       false},
      {"an element moved",
       [&] {
         image->GetRectTransform()->SetAnchoredPosition({5, 5});
       },
       false},
      {"a transform elsewhere moved",
       [&] {
         elsewhere.SetPosition({1, 2, 3});
       },
       false},
      {"the screen size", [&] { rt->Service<Screen>().SetSize(600, 800); }, true},
      {"the screen density", [&] { rt->Service<Screen>().SetDpi(300); }, true},
      {"the canvas rectangle moved by hand",
       [&] {
         root.SetAnchoredPosition({1, 1});
       },
       true},
      {"the canvas's parent moved",
       [&] {
         holder->GetTransform().SetPosition({0, 0, 5});
       },
       true},
      {"the scaler's settings", [&] { scaler->SetFallbackScreenDpi(120); }, true},
  };
  for (const Case& c : cases) {
    uint64_t before = canvas->LayoutRuns();
    c.change();
    (void)image->GetRectTransform()->GetPosition();
    (void)HitNames({270, 480});
    EXPECT_EQ(canvas->LayoutRuns() > before, c.relayout) << c.what;
    EXPECT_LE(canvas->LayoutRuns() - before, 2u) << c.what;
  }
  // What the relayouts gave is what a fresh layout gives.
  Vec3 placed = root.GetPosition();
  Vec2 size = root.GetSize();
  canvas->UpdateLayout();
  EXPECT_EQ(root.GetPosition(), placed);
  EXPECT_EQ(root.GetSize(), size);
  EXPECT_EQ(root.GetPosition(), Vec3(300, 400, 0));
}

// A camera canvas lays out again when its camera moves or its projection
// settings change, and not when other things move.
TEST_F(CanvasDriver, CameraCanvasLayoutFollowsItsCameraOnly) {
  Entity* eye = Entity::Create("Eye");
  auto* camera = eye->AddComponent<Camera>();
  Canvas* canvas = MakeCanvas("Canvas");
  canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas->SetPlaneDistance(10);
  canvas->SetWorldCamera(camera);
  RectTransform& root = *canvas->GetEntity().GetRectTransform();
  Image* image = MakeImage("Button", root, {0, 0}, {100, 100});
  Transform& elsewhere = Entity::Create("Elsewhere")->GetTransform();
  (void)root.GetRect();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool relayout;
  };
  const Case cases[] = {
      {"two frames", [&] { rt->Run(2); }, false},
      {"a transform elsewhere moved",
       [&] {
         elsewhere.SetPosition({1, 2, 3});
       },
       false},
      {"the camera moved",
       [&] {
         eye->GetTransform().SetPosition({0, 1, 0});
       },
       true},
      {"the camera turned",
       [&] {
         eye->GetTransform().SetEulerAngles({0, 30, 0});
       },
       true},
      {"the field of view", [&] { camera->SetFieldOfView(20); }, true},
      {"the far plane", [&] { camera->SetFarClipPlane(8); }, true},
      {"the camera made orthographic", [&] { camera->SetOrthographic(true); }, true},
      {"the orthographic size", [&] { camera->SetOrthographicSize(3); }, true},
      {"the camera destroyed",
       [&] {
         rt->Destroy(eye);
         rt->Step();
       },
       true},
  };
  for (const Case& c : cases) {
    uint64_t before = canvas->LayoutRuns();
    c.change();
    (void)image->GetRectTransform()->GetPosition();
    (void)HitNames({270, 480});
    rt->Step();
    EXPECT_EQ(canvas->LayoutRuns() > before, c.relayout) << c.what;
  }
  // Without its camera it is an overlay again, on the screen.
  EXPECT_EQ(root.GetPosition(), Vec3(270, 480, 0));
}

}  // namespace
}  // namespace engine::test
