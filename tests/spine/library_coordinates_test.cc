#include <gtest/gtest.h>

#include "camera/camera_behaviour.h"
#include "camera/canvas_behaviour.h"
#include "framework/library.h"
#include "platform/core/log.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "spine/framework.h"
#include "spine/main_ui.h"
#include "spine/play_behaviour.h"
#include "spine/spine_fixture.h"

using namespace sniper;

namespace framework_test {
namespace {

using engine::Vec2;
using engine::Vec3;

void ExpectNear(Vec3 got, Vec3 want, float tolerance = 1e-3f) {
  EXPECT_LT(glm::length(got - want), tolerance) << got.x << ", " << got.y << ", " << got.z;
}

// The spine's facades over a root with its play root, as the "Application" template builds it.
class CoordinatesTest : public spine_test::PlayRootTest {
 protected:
  // A camera canvas (its own orthographic camera) or an overlay (an authored
  // world camera elsewhere keeps it in overlay mode; it still has its own camera).
  CanvasBehaviour* MakeCanvas(bool overlay) {
    engine::Entity* e = engine::Entity::Create(overlay ? "Overlay" : "CameraCanvas", true);
    e->SetActive(false);
    auto* canvas = e->AddComponent<engine::Canvas>();
    if (overlay)
      canvas->SetWorldCamera(engine::Entity::Create("Far")->AddComponent<engine::Camera>());
    auto* behaviour = e->AddComponent<CanvasBehaviour>();
    e->SetActive(true);
    rt->Step();
    return behaviour;
  }
  CameraBehaviour* MakeCamera(Vec3 at) {
    engine::Entity* e = engine::Entity::Create("World");
    e->GetTransform().SetPosition(at);
    e->GetTransform().SetEulerAngles({10, 20, 0});
    e->AddComponent<engine::Camera>();
    return e->AddComponent<CameraBehaviour>();
  }
};

TEST_F(CoordinatesTest, WorldToScreenAndBackThroughACameraComponent) {
  CameraBehaviour* camera = MakeCamera({5, 2, -30});
  const engine::Transform& t = *camera->Transform();
  const Vec3 point = t.GetPosition() + t.Forward() * 12.0f + t.Right() * 2.0f + t.Up() * 1.5f;
  const Vec2 screen = LibraryBase::WorldToScreenPoint(camera, point);
  EXPECT_TRUE(engine::Rect({0, 0, 540, 960}).Contains(screen));
  ExpectNear(LibraryBase::ScreenToWorldPoint(camera, Vec3(screen, 12)), point);
}

// The canvas's centre is the screen's centre and its lower-left corner the
// screen's origin, whichever way the canvas is drawn; any point on the canvas
// goes to the screen and comes back to itself.
TEST_F(CoordinatesTest, CanvasToScreenAndBackForOverlayAndCameraCanvases) {
  for (bool overlay : {true, false}) {
    SCOPED_TRACE(overlay ? "overlay" : "camera canvas");
    CanvasBehaviour* canvas = MakeCanvas(overlay);
    ASSERT_EQ(
        canvas->Canvas()->GetEffectiveRenderMode(),
        overlay ? engine::RenderMode::ScreenSpaceOverlay : engine::RenderMode::ScreenSpaceCamera);
    const engine::RectTransform& rect = *canvas->Transform();
    ExpectNear(LibraryBase::CanvasToScreenPoint(canvas, rect.GetPosition()), {270, 480, 0});
    ExpectNear(LibraryBase::CanvasToScreenPoint(canvas, rect.TransformPoint({-270, -480, 0})),
               {0, 0, 0});
    const Vec3 onCanvas = rect.TransformPoint({100, -200, 0});
    const Vec3 screen = LibraryBase::CanvasToScreenPoint(canvas, onCanvas);
    EXPECT_EQ(screen.z, 0);
    ExpectNear(LibraryBase::ScreenToCanvasPoint(canvas, Vec2(screen)), onCanvas);
    ExpectNear(LibraryBase::ScreenToCanvasPoint(canvas, {370, 280}), onCanvas);
    rt->Destroy(&canvas->GetEntity());
    rt->Step();
  }
}

TEST_F(CoordinatesTest, AWorldPointLandsOnTheInterfaceCanvasUnderItsScreenPosition) {
  MakeRoot();
  CanvasBehaviour* canvas = MakeCanvas(false);
  PlayBehaviourBase::This->uiCanvas = canvas;
  CameraBehaviour* camera = MakeCamera({0, 0, -50});
  const Vec3 point = camera->Transform()->GetPosition() + camera->Transform()->Forward() * 20.0f;
  const Vec2 screen = LibraryBase::WorldToScreenPoint(camera, point);
  const Vec3 onCanvas = LibraryBase::WorldToCanvasPoint(camera, canvas, point);
  ExpectNear(Vec3(Vec2(LibraryBase::CanvasToScreenPoint(canvas, onCanvas)), 0), Vec3(screen, 0));
  ExpectNear(LibraryBase::ScreenToCanvasPoint(screen), onCanvas);
  ExpectNear(LibraryBase::CanvasToWorldPoint(canvas, camera, onCanvas),
             LibraryBase::ScreenToWorldPoint(camera, Vec3(screen, 0)));
}

TEST_F(CoordinatesTest, MissingCanvasCameraOrEngineCameraAnswersZero) {
  CameraBehaviour* camera = MakeCamera({0, 0, 0});
  CanvasBehaviour* canvas = MakeCanvas(false);
  EXPECT_EQ(LibraryBase::ScreenToCanvasPoint(Vec2(5, 5)), Vec3(0));  // no interface canvas
  EXPECT_EQ(LibraryBase::CanvasToScreenPoint(nullptr, Vec3(1)), Vec3(0));
  EXPECT_EQ(LibraryBase::WorldToCanvasPoint(nullptr, canvas, Vec3(1)), Vec3(0));
  EXPECT_EQ(LibraryBase::CanvasToWorldPoint(canvas, nullptr, Vec3(1)), Vec3(0));
  // A canvas whose camera has lost its engine camera is unusable.
  rt->Destroy(canvas->Camera()->Get());
  rt->Step();
  EXPECT_EQ(LibraryBase::ScreenToCanvasPoint(canvas, Vec2(5, 5)), Vec3(0));
  EXPECT_EQ(LibraryBase::CanvasToScreenPoint(canvas, Vec3(1)), Vec3(0));
  rt->Destroy(camera->Get());
  rt->Step();
  EXPECT_EQ(LibraryBase::WorldToScreenPoint(camera, Vec3(0, 0, 5)), Vec2(0));
}

TEST_F(CoordinatesTest, MainUICreateAndTheCanvasConversionNeedACanvas) {
  MakeRoot();
  EXPECT_EQ(MainUI::Canvas(), nullptr);
  EXPECT_EQ(LibraryBase::ScreenToCanvasPoint(engine::Vec2(1, 1)), engine::Vec3(0));
  engine::LogCapture quiet;
  EXPECT_EQ(MainUI::Create("Prefabs/Pair"), nullptr);
  EXPECT_EQ(MainUI::Create(engine::Vec2(1, 2), ""), nullptr);
}

// The play root takes each camera tagged "MainCamera" created after it; an
// untagged one, or one made before any play root, is not taken.
TEST_F(CoordinatesTest, ThePlayRootTakesTheTaggedCamerasCreatedAfterIt) {
  auto makeRig = [](const char* name, bool tagged) {
    engine::Entity* pivot = engine::Entity::Create(name);
    pivot->SetActive(false);
    auto* rig = pivot->AddComponent<CameraBehaviour>();
    engine::Entity* raw = engine::Entity::Create("Raw", &pivot->GetTransform());
    if (tagged) raw->SetTag("MainCamera");
    raw->AddComponent<engine::Camera>();
    pivot->SetActive(true);
    return rig;
  };
  makeRig("Early", true);
  MakeRoot();
  EXPECT_EQ(Framework::Camera(), nullptr);
  makeRig("Untagged", false);
  EXPECT_EQ(Framework::Camera(), nullptr);
  CameraBehaviour* first = makeRig("First", true);
  EXPECT_EQ(Framework::Camera(), first);
  CameraBehaviour* second = makeRig("Second", true);
  EXPECT_EQ(Framework::Camera(), second);
}

}  // namespace
}  // namespace framework_test
