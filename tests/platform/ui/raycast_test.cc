#include <gmock/gmock.h>

#include "platform/render/camera.h"
#include "platform/ui/canvas_group.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Raycast = UiTest;

const Vec2 kCentre{270, 480};

TEST_F(Raycast, TopmostFirstAcrossSiblingsDepthAndCanvases) {
  Canvas* main = MakeCanvas("Main");
  Image* back = MakeImage("Back", main->GetTransform(), {0, 0}, {540, 960});
  MakeImage("Badge", back->GetTransform(), {0, 0}, {50, 50});
  MakeImage("Front", main->GetTransform(), {0, 0}, {200, 200});
  Canvas* popup = MakeCanvas("PopupCanvas", 5);
  MakeImage("Popup", popup->GetTransform(), {0, 0}, {100, 100});

  EXPECT_THAT(HitNames(kCentre), ElementsAre("Popup", "Front", "Badge", "Back"));
  EXPECT_THAT(HitNames(kCentre + Vec2(80, 0)), ElementsAre("Front", "Back"));
  EXPECT_THAT(HitNames({5, 5}), ElementsAre("Back"));

  popup->SetSortingOrder(-1);
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Front", "Badge", "Back", "Popup"));
  // Equal sorting orders: the canvas enabled later is on top.
  popup->SetSortingOrder(0);
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Popup", "Front", "Badge", "Back"));
}

TEST_F(Raycast, SkipsWhatCannotBeHit) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* back = MakeImage("Back", canvas->GetTransform(), {0, 0}, {540, 960});
  MakeImage("NoTarget", canvas->GetTransform(), {0, 0}, {100, 100})->SetRaycastTarget(false);
  MakeImage("Disabled", canvas->GetTransform(), {0, 0}, {100, 100})->SetEnabled(false);
  MakeImage("Inactive", canvas->GetTransform(), {0, 0}, {100, 100})->GetEntity().SetActive(false);
  Image* inactiveParent = MakeImage("Hidden", canvas->GetTransform(), {0, 0}, {100, 100});
  MakeImage("UnderHidden", inactiveParent->GetTransform(), {0, 0}, {100, 100});
  inactiveParent->GetEntity().SetActive(false);

  Image* passGroup = MakeImage("PassThrough", canvas->GetTransform(), {0, 0}, {100, 100});
  passGroup->GetEntity().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  MakeImage("UnderPass", passGroup->GetTransform(), {0, 0}, {100, 100});
  // A group that ignores its parents blocks again below a pass-through group.
  Image* island = MakeImage("Island", passGroup->GetTransform(), {0, 0}, {100, 100});
  auto* own = island->GetEntity().AddComponent<CanvasGroup>();
  own->SetIgnoreParentGroups(true);

  EXPECT_THAT(HitNames(kCentre), ElementsAre("Island", "Back"));
  // A disabled group has no say.
  passGroup->GetEntity().GetComponent<CanvasGroup>()->SetEnabled(false);
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Island", "UnderPass", "PassThrough", "Back"));
  // Nor does a disabled raycaster or canvas.
  canvas->GetEntity().GetComponent<GraphicRaycaster>()->SetEnabled(false);
  EXPECT_THAT(HitNames(kCentre), IsEmpty());
  (void)back;
}

TEST_F(Raycast, HonoursRotationAndScaleOfTheElement) {
  Canvas* canvas = MakeCanvas("Canvas");
  // 100 x 20, turned a quarter about z: 20 wide and 100 tall on the screen.
  Image* bar = MakeImage("Bar", canvas->GetTransform(), {0, 0}, {100, 20});
  bar->GetTransform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_THAT(HitNames(kCentre + Vec2(0, 45)), ElementsAre("Bar"));
  EXPECT_THAT(HitNames(kCentre + Vec2(45, 0)), IsEmpty());
  // Scaled by its parent: 10 x 10 shown as 40 x 40.
  RectTransform& holder = MakeRect("Holder", canvas->GetTransform(), {0, 0}, {0, 0}, {100, 100});
  holder.SetLocalScale({4, 4, 1});
  MakeImage("Dot", holder, {0, 0}, {10, 10});
  EXPECT_THAT(HitNames({118, 82}), ElementsAre("Dot"));
  EXPECT_THAT(HitNames({121, 100}), IsEmpty());
  // Seen from behind it is skipped unless asked for.
  bar->GetTransform().SetLocalEulerAngles({0, 180, 0});
  EXPECT_THAT(HitNames(kCentre), IsEmpty());
  canvas->GetEntity().GetComponent<GraphicRaycaster>()->SetIgnoreReversedGraphics(false);
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Bar"));
}

TEST_F(Raycast, CameraCanvasSitsAtThePlaneDistanceAndHitsThroughTheProjection) {
  Entity* camEntity = Entity::Create("UICamera");
  auto* camera = camEntity->AddComponent<Camera>();
  camEntity->GetTransform().SetPosition({5, 1, -2});
  camEntity->GetTransform().SetLocalEulerAngles({0, 90, 0});  // looking along +X
  Canvas* canvas = MakeCanvas("CameraCanvas", 10);
  canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas->SetPlaneDistance(100);
  canvas->SetWorldCamera(camera);
  MakeImage("Button", canvas->GetTransform(), {0, 0}, {100, 100});
  MakeImage("Corner", canvas->GetTransform(), {-220, 430}, {100, 100});

  // Perspective: placed 100 in front, sized to fill the view.
  RectTransform& root = canvas->GetRectTransform();
  Vec3 p = root.GetPosition();
  EXPECT_NEAR(p.x, 105, 1e-3f);
  EXPECT_NEAR(p.y, 1, 1e-3f);
  EXPECT_NEAR(p.z, -2, 1e-3f);
  EXPECT_EQ(root.GetSize(), Vec2(540, 960));
  float viewHeight = 2 * 100 * std::tan(glm::radians(30.0f));
  EXPECT_NEAR(root.GetLossyScale().y * 960, viewHeight, 1e-2f);

  EXPECT_THAT(HitNames(kCentre), ElementsAre("Button"));
  EXPECT_THAT(HitNames(kCentre + Vec2(45, -45)), ElementsAre("Button"));
  EXPECT_THAT(HitNames(kCentre + Vec2(55, 0)), IsEmpty());
  EXPECT_THAT(HitNames({20, 940}), ElementsAre("Corner"));

  // Orthographic with the clip range of the rig's canvas cameras: the plane
  // distance is brought inside it, and hits stay where they are drawn.
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5);
  camera->SetNearClipPlane(-10);
  camera->SetFarClipPlane(10);
  float d = canvas->GetPlaneDistance();
  EXPECT_EQ(canvas->GetAuthoredPlaneDistance(), 100);
  EXPECT_LE(d, 10.0f);
  EXPECT_GT(d, 9.9f);
  // Asking the canvas for its rectangle drives it from the camera as it is now.
  RectTransform& moved = canvas->GetRectTransform();
  EXPECT_NEAR(camera->WorldToScreenPoint(moved.GetPosition()).z, d, 1e-3f);
  EXPECT_NEAR(moved.GetLossyScale().y * 960, 10, 1e-3f);
  EXPECT_THAT(HitNames(kCentre + Vec2(45, -45)), ElementsAre("Button"));
  EXPECT_THAT(HitNames(kCentre + Vec2(0, 55)), IsEmpty());
  EXPECT_THAT(HitNames({20, 940}), ElementsAre("Corner"));

  // An overlay is drawn after every camera, whatever the sorting orders say.
  Canvas* overlay = MakeCanvas("Overlay", -5);
  MakeImage("Over", overlay->GetTransform(), {0, 0}, {100, 100});
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Over", "Button"));
  std::vector<Canvas*> drawn;
  UiSystem::Of(*rt).GetCanvasesInDrawOrder(drawn);
  EXPECT_THAT(drawn, ElementsAre(canvas, overlay));

  // Without its camera the canvas draws as an overlay.
  rt->Destroy(camEntity);
  rt->Step();
  EXPECT_EQ(canvas->GetEffectiveRenderMode(), RenderMode::ScreenSpaceOverlay);
  EXPECT_EQ(canvas->GetRectTransform().GetPosition(), Vec3(270, 480, 0));
}

// The raycaster keeps its walk of the tree between casts; every change of the
// tree or of what is active reaches the next cast.
TEST_F(Raycast, TreeChangesBetweenCastsReachTheNextCast) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* back = MakeImage("Back", canvas->GetTransform(), {0, 0}, {540, 960});
  Image* front = MakeImage("Front", canvas->GetTransform(), {0, 0}, {100, 100});
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Front", "Back"));

  Image* badge = MakeImage("Badge", back->GetTransform(), {0, 0}, {50, 50});
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Front", "Badge", "Back"));
  front->GetTransform().SetSiblingIndex(0);  // now drawn first, below the rest
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Badge", "Back", "Front"));
  badge->GetTransform().SetParent(&front->GetTransform(), false);
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Back", "Badge", "Front"));
  front->GetEntity().SetActive(false);
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Back"));
  front->GetEntity().SetActive(true);
  rt->Destroy(badge);
  rt->Step();
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Back", "Front"));
  rt->Destroy(&front->GetEntity());
  rt->Step();
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Back"));
  // A nested canvas with its own raycaster answers for what is below it.
  Entity* nested = Entity::Create("Nested", &back->GetTransform(), true);
  nested->AddComponent<Canvas>();
  nested->AddComponent<GraphicRaycaster>();
  MakeImage("Inner", nested->GetTransform(), {0, 0}, {40, 40});
  EXPECT_THAT(HitNames(kCentre), ElementsAre("Inner", "Back"));
  EXPECT_EQ(canvas->GetEntity().GetComponent<GraphicRaycaster>()->GetCanvas(), canvas);
}

}  // namespace
}  // namespace engine::test
