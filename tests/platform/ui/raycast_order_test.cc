// The whole order of UI hits across canvases drawn by cameras and overlays: the
// first hit takes the press, and the rest are what lies beneath it in turn.
#include <gmock/gmock.h>

#include "platform/render/camera.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using RaycastOrder = UiTest;

const Vec2 kCentre{270, 480};

TEST_F(RaycastOrder, OverlaysThenCamerasByDepthThenSortingOrderThenNearestPlane) {
  auto makeCamera = [](const char* name, float depth) {
    auto* camera = Entity::Create(name)->AddComponent<Camera>();
    camera->SetDepth(depth);
    return camera;
  };
  Camera* low = makeCamera("LowCamera", 0);
  Camera* high = makeCamera("HighCamera", 3);
  auto cameraCanvas = [&](const char* name, Camera* camera, int sortingOrder, float plane) {
    Canvas* canvas = MakeCanvas(name, sortingOrder);
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(plane);
    // Two elements each, so the order inside a canvas shows too.
    Image* back =
        MakeImage(std::string(name) + ".Back", canvas->GetTransform(), {0, 0}, {300, 300});
    MakeImage(std::string(name) + ".Front", back->GetTransform(), {0, 0}, {100, 100});
    return canvas;
  };
  // Made in an order that matches none of the keys.
  cameraCanvas("LowFar", low, 2, 50);
  cameraCanvas("HighPlain", high, 0, 100);
  Canvas* lowNear = cameraCanvas("LowNear", low, 2, 20);
  cameraCanvas("LowFirst", low, 4, 80);
  Canvas* overlayLow = MakeCanvas("OverlayLow", -3);
  MakeImage("OverlayLow.Panel", overlayLow->GetTransform(), {0, 0}, {100, 100});
  Canvas* overlayHigh = MakeCanvas("OverlayHigh", 1);
  MakeImage("OverlayHigh.Panel", overlayHigh->GetTransform(), {0, 0}, {100, 100});

  EXPECT_THAT(HitNames(kCentre),
              ElementsAre("OverlayHigh.Panel", "OverlayLow.Panel",  // overlays, by sorting order
                          "HighPlain.Front", "HighPlain.Back",      // the deeper camera
                          "LowFirst.Front", "LowFirst.Back",        // higher sorting order
                          "LowNear.Front", "LowNear.Back",          // same order, nearer plane
                          "LowFar.Front", "LowFar.Back"));

  // Moving the planes past each other swaps those two canvases and nothing else.
  lowNear->SetPlaneDistance(60);
  EXPECT_THAT(HitNames(kCentre),
              ElementsAre("OverlayHigh.Panel", "OverlayLow.Panel", "HighPlain.Front",
                          "HighPlain.Back", "LowFirst.Front", "LowFirst.Back", "LowFar.Front",
                          "LowFar.Back", "LowNear.Front", "LowNear.Back"));
}

}  // namespace
}  // namespace engine::test
