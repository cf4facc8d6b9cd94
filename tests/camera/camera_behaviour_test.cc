/*
 * Checks the camera rig and the UI canvases on small scenes built in code. A rig is a pivot entity
 * carrying a CameraBehaviour, with the engine camera on a child, the raw camera; the tests cover
 * how the rig finds that camera, makes its effect components and reports changes, and how a canvas
 * makes or adopts a camera. Where the set-up matters, entities are built inactive and switched on
 * last, because the creation steps run on activation and must find the children, tags and values
 * already in place. The fixture steps frames and collects the rigs that announce themselves in
 * mainCameras.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "camera/canvas_behaviour.h"
#include "camera/field_of_view_behaviour.h"
#include "camera/game_camera.h"
#include "camera/translate_behaviour.h"
#include "camera/vibrate_behaviour.h"
#include "camera/zoom_behaviour.h"
#include "camera_fixture.h"
#include "framework/declare.h"
#include "platform/render/night_vision.h"
#include "platform/ui/canvas.h"

using namespace sniper;

namespace camera_test {
namespace {

// The tag that counts is the one on the raw camera's entity, not on the pivot. It decides the
// announcement only: the untagged rig stays out of mainCameras and still finds its camera.
TEST_F(CameraTest, FindsItsCameraAndAnnouncesItselfWhenTaggedMainCamera) {
  CameraBehaviour* untagged = MakeRig();
  EXPECT_TRUE(mainCameras.empty());
  engine::Entity* pivot = engine::Entity::Create("Main");
  // Held inactive until the child has its tag and camera; activated earlier, the rig would look
  // for a camera that is not there yet.
  pivot->SetActive(false);
  auto* main = pivot->AddComponent<CameraBehaviour>();
  engine::Entity* raw = engine::Entity::Create("Raw", &pivot->GetTransform());
  raw->SetTag("MainCamera");
  auto* camera = raw->AddComponent<engine::Camera>();
  pivot->SetActive(true);
  EXPECT_THAT(mainCameras, ::testing::ElementsAre(main));
  EXPECT_EQ(main->Get(), camera);
  EXPECT_EQ(main->GetRawCameraTransform(), &raw->GetTransform());
  EXPECT_EQ(main->m_rawcamera_entity.Get(), raw);
  EXPECT_EQ(main->GetPosition(), engine::Vec3(0));
  EXPECT_NE(untagged->Get(), nullptr);
}

TEST_F(CameraTest, RigComponentsAreFoundOrCreatedOnceAndCached) {
  engine::Entity* pivot = engine::Entity::Create("Rig");
  pivot->SetActive(false);
  auto* rig = pivot->AddComponent<CameraBehaviour>();
  engine::Entity* raw = engine::Entity::Create("Raw", &pivot->GetTransform());
  raw->AddComponent<engine::Camera>();
  // Placed on the raw camera before activation, so Zoom() has to return this one instead of adding
  // a second; the rig also leaves it switched off.
  auto* authoredZoom = raw->AddComponent<ZoomBehaviour>();
  pivot->SetActive(true);
  EXPECT_EQ(rig->Zoom(), authoredZoom);
  EXPECT_FALSE(authoredZoom->IsEnabled());
  TranslateBehaviour* move = rig->Translate();
  // The effects live on different entities: translation and field of view on the pivot, vibration
  // on the raw camera below it.
  EXPECT_EQ(&move->GetEntity(), pivot);
  EXPECT_EQ(rig->Translate(), move);
  EXPECT_EQ(&rig->FieldOfView()->GetEntity(), pivot);
  EXPECT_EQ(&rig->Vibrate()->GetEntity(), raw);
  // Two calls to Translate() have left one component, so the first call's result was reused.
  EXPECT_EQ(pivot->GetComponents<TranslateBehaviour>().size(), 1u);
  // Made on demand, each is off until asked.
  EXPECT_FALSE(rig->IsAction());
  // One running effect is enough for IsAction(), while the others stay off.
  rig->FieldOfView()->ON(20, 1);
  EXPECT_TRUE(rig->IsAction());
}

TEST_F(CameraTest, RayAndDistanceComeFromTheEngineCamera) {
  CameraBehaviour* rig = MakeRig();
  engine::Camera* camera = rig->Get();
  camera->SetNearClipPlane(0.5f);
  camera->SetFarClipPlane(300);
  // Far minus near: 300 - 0.5 = 299.5.
  EXPECT_FLOAT_EQ(rig->Distance(), 299.5f);
  // The middle of the 540 by 960 screen, so the ray runs straight along z. It starts on the near
  // plane, not at the camera: z -4.5 is the camera's -5 plus the near distance 0.5.
  const engine::Ray ray = rig->GetRay({270, 480});
  EXPECT_NEAR(glm::length(ray.direction - engine::Vec3(0, 0, 1)), 0, 1e-5);
  EXPECT_NEAR(glm::length(ray.origin - engine::Vec3(0, 0, -4.5f)), 0, 1e-4);

  // A rig with no camera below it must stay usable: Get() gives null and Distance() gives 0.
  auto* bare = engine::Entity::Create("NoCamera")->AddComponent<CameraBehaviour>();
  EXPECT_EQ(bare->Get(), nullptr);
  EXPECT_EQ(bare->Distance(), 0);
}

TEST_F(CameraTest, ChangeIsRaisedOnlyInFramesInWhichTheCameraMovedTurnedOrZoomed) {
  CameraBehaviour* rig = MakeRig();
  int changes = 0;
  rig->onChange.AddListener([&](CameraBehaviour* c) {
    EXPECT_EQ(c, rig);
    ++changes;
  });
  // The pose the rig starts with is not a change, so quiet first frames raise nothing.
  Frames(3);
  EXPECT_EQ(changes, 0);
  rig->Transform()->SetPosition({0, 1e-6f, 0});  // inside the position tolerance
  Frames(1);
  EXPECT_EQ(changes, 0);
  rig->Transform()->SetPosition({0, 1, 0});  // the pivot carries the raw camera
  // Two frames but one more change: the first reports the move, the second finds the camera where
  // it was last seen and stays silent. The steps below rely on the same count.
  Frames(2);
  EXPECT_EQ(changes, 1);
  // Turns the raw camera while the pivot rests, so the rig has to watch the child's rotation and
  // not just its own.
  rig->GetRawCameraTransform()->SetLocalEulerAngles({0, 5, 0});
  Frames(2);
  EXPECT_EQ(changes, 2);
  // Position and rotation are left alone here, so the third change can only come from the field of
  // view.
  rig->Get()->SetFieldOfView(59.99f);
  Frames(2);
  EXPECT_EQ(changes, 3);
}

TEST_F(CameraTest, GameCameraOffersItsNightVisionWhileItLives) {
  // Asked before any game camera exists, the static call answers null instead of failing.
  EXPECT_EQ(GameCamera::NightVision(), nullptr);
  engine::Entity* pivot = engine::Entity::Create("Game");
  pivot->SetActive(false);
  auto* game = pivot->AddComponent<GameCamera>();
  engine::Entity* raw = engine::Entity::Create("Raw", &pivot->GetTransform());
  raw->AddComponent<engine::Camera>();
  auto* effect = raw->AddComponent<engine::NightVisionEffect>();
  pivot->SetActive(true);
  EXPECT_EQ(GameCamera::This.Get(), game);
  EXPECT_EQ(GameCamera::NightVision(), effect);
  EXPECT_NE(game->Get(), nullptr);
  // The call hands out the live component, so switching it off through the call shows on the
  // effect itself.
  GameCamera::NightVision()->SetEnabled(false);
  EXPECT_FALSE(effect->IsEnabled());
  rt->Destroy(pivot);
  // The destruction gets a frame to complete before the static call is asked again and must be
  // back to null.
  Frames(1);
  EXPECT_EQ(GameCamera::NightVision(), nullptr);
}

// Adds canvases to the camera fixture. Callers that need the engine canvas as well as the
// behaviour pass canvasOut; the others leave it null.
class CanvasTest : public CameraTest {
 protected:
  // A canvas entity with an engine canvas, built inactive so the authored depth
  // is in place before the creation steps run.
  CanvasBehaviour* MakeCanvas(DEPTH depth, engine::Canvas** canvasOut = nullptr) {
    engine::Entity* e = engine::Entity::Create("Canvas", true);
    e->SetActive(false);
    auto* canvas = e->AddComponent<engine::Canvas>();
    auto* behaviour = e->AddComponent<CanvasBehaviour>();
    behaviour->nDepth = depth;
    e->SetActive(true);
    if (canvasOut != nullptr) *canvasOut = canvas;
    return behaviour;
  }
};

// With no camera below it, the canvas makes a child named Camera, sets it up for flat UI drawing
// and then renders through it, which takes both the world camera and the render mode.
TEST_F(CanvasTest, ACanvasWithoutACameraGetsAnOrthographicUiCameraChildAtItsDepth) {
  engine::Canvas* canvas = nullptr;
  CanvasBehaviour* behaviour = MakeCanvas(DEPTH::UI, &canvas);
  CameraBehaviour* cameraBehaviour = behaviour->Camera();
  ASSERT_NE(cameraBehaviour, nullptr);
  engine::Entity& made = cameraBehaviour->GetEntity();
  EXPECT_EQ(made.GetName(), "Camera");
  EXPECT_EQ(made.GetParent(), &behaviour->GetEntity());
  engine::Camera* camera = cameraBehaviour->Get();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->GetOrthographic());
  // The clip range reaches behind the camera as well as ahead, so a canvas lying in the camera's
  // own plane is still drawn.
  EXPECT_EQ(camera->GetNearClipPlane(), -10);
  EXPECT_EQ(camera->GetFarClipPlane(), 10);
  // Clearing depth alone keeps the picture that cameras of lower depth have already drawn, so the
  // UI lies over it.
  EXPECT_EQ(camera->GetClearFlags(), engine::CameraClearFlags::Depth);
  // One bit, 1 << 5 = 32: the camera draws the UI layer and no other.
  EXPECT_EQ(camera->GetCullingMask().bits, 1u << 5);  // "UI" is layer 5 in the fixture
  EXPECT_EQ(camera->GetDepth(), 10);
  EXPECT_EQ(canvas->GetWorldCamera(), camera);
  EXPECT_EQ(canvas->GetRenderMode(), engine::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(behaviour->Canvas(), canvas);
  EXPECT_EQ(behaviour->Transform(), behaviour->GetEntity().GetRectTransform());
}

// The camera lives inside the canvas's tree; a canvas that placed itself at a
// plane distance in front of it would carry the camera forward at every layout.
TEST_F(CanvasTest, TheCanvasAndItsOwnCameraStayPutFrameAfterFrame) {
  CanvasBehaviour* behaviour = MakeCanvas(DEPTH::CONTENT_UI);
  engine::Transform& camera = behaviour->Camera()->GetEntity().GetTransform();
  // Where the canvas stood as an overlay when its camera was made.
  EXPECT_EQ(camera.GetPosition(), engine::Vec3(270, 480, 0));
  // The first frame lays the canvas out for its new camera and may move it, so the positions to
  // compare are taken after it.
  Frames(1);
  const engine::Vec3 canvasAt = behaviour->Transform()->GetPosition();
  const engine::Vec3 cameraAt = camera.GetPosition();
  // Several frames, because a canvas and camera pushing each other would drift a little further at
  // each layout.
  Frames(5);
  EXPECT_EQ(behaviour->Transform()->GetPosition(), canvasAt);
  EXPECT_EQ(camera.GetPosition(), cameraAt);
  // CONTENT_UI gives 5 where UI gives 10, so content canvases are drawn before, and so beneath,
  // the UI ones.
  EXPECT_EQ(behaviour->Camera()->Get()->GetDepth(), 5);
}

TEST_F(CanvasTest, AnAuthoredCameraIsUsedAndAnAuthoredWorldCameraKept) {
  engine::Entity* e = engine::Entity::Create("Canvas", true);
  e->SetActive(false);
  auto* canvas = e->AddComponent<engine::Canvas>();
  engine::Entity* child = engine::Entity::Create("UICamera", &e->GetTransform());
  auto* own = child->AddComponent<engine::Camera>();
  auto* other = engine::Entity::Create("Elsewhere")->AddComponent<engine::Camera>();
  // Set before the behaviour is added, so the creation steps meet a canvas that already has a
  // world camera.
  canvas->SetWorldCamera(other);
  auto* behaviour = e->AddComponent<CanvasBehaviour>();
  e->SetActive(true);
  // Two cameras compete here: the behaviour takes the one in its own tree, while the canvas keeps
  // the one it was given.
  EXPECT_EQ(behaviour->Camera()->Get(), own);
  EXPECT_EQ(&behaviour->Camera()->GetEntity(), child);
  EXPECT_EQ(canvas->GetWorldCamera(), other);
  // The switch to camera rendering goes with assigning a world camera; as none is assigned here,
  // the mode stays as it was.
  EXPECT_EQ(canvas->GetRenderMode(), engine::RenderMode::ScreenSpaceOverlay);
  // The adopted child is set up as a UI camera even so, and the camera outside the canvas's tree
  // is left untouched.
  EXPECT_TRUE(own->GetOrthographic());
  EXPECT_FALSE(other->GetOrthographic());
}

}  // namespace
}  // namespace camera_test
