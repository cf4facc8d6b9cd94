// How the aim feels on the real content, headless at 540 x 960: with the scope up a drag
// moves the picture under the finger about as far as the finger moved, the aim slows
// noticeably over a target, the player's stored sensitivity scales the drag, and the settings
// view shows an empty box for a switch that is off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/real_game_test.h"
#include "camera/camera_behaviour.h"
#include "framework/screen_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/tutorial_guide.h"
#include "gameplay/view_config.h"
#include "input/touch_interface.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "spine/framework.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

using engine::Vec2;
using engine::Vec3;

// Off the interface, in the lower middle of the screen.
const Vec2 kPress{270, 330};

class AimFeelTest : public RealGameTest {
 protected:
  void Boot() {
    StartAndWaitForTheStage(1);
    Seconds(1);
    controller = PlayerController::This.Get();
    ASSERT_NE(controller, nullptr);
    raw = Framework::Camera()->GetRawCameraTransform();
    lens = Framework::Camera()->Get();
  }
  // Every target far behind the player, where none slows the aim.
  void TargetsBehind() {
    for (auto& h : HumanBehaviour::Humans)
      if (h) h->GetTransform().SetPosition({0, 0, -80});
  }
  // Presses, and waits for the scope to come up.
  void Raise() {
    input().PressMouse(0, kPress);
    mouse = kPress;
    Seconds(0.5);
    tagTouch* touch = TouchInterface::GetTouch(0);
    ASSERT_TRUE(touch != nullptr && touch->Is(controller)) << "the press raised no scope";
    ASSERT_NEAR(lens->GetFieldOfView(), controller->rangeZoom.min, 0.01f);
  }
  // Drags by `by` pixels over `frames` frames, as a finger's stroke, then lets the view settle.
  void Drag(Vec2 by, int frames = 40) {
    for (int i = 0; i < frames; ++i) {
      mouse += by / static_cast<float>(frames);
      input().MoveMouse(mouse);
      rt->Step();
    }
    Seconds(0.3);
  }
  // Where a point straight ahead of the view at the start shows on the screen now.
  Vec2 Seen(Vec3 world) { return Vec2(lens->WorldToScreenPoint(world)); }
  Vec3 Ahead() { return raw->GetPosition() + raw->Forward() * 40.0f; }
  engine::Input& input() { return rt->Service<engine::Input>(); }

  PlayerController* controller = nullptr;
  engine::Transform* raw = nullptr;
  engine::Camera* lens = nullptr;
  Vec2 mouse{0, 0};
};

TEST_F(AimFeelTest, WithTheScopeUpThePictureMovesAsFarAsTheFinger) {
  Boot();
  TargetsBehind();
  Raise();
  const Vec3 point = Ahead();
  const float before = raw->GetLocalEulerAngles().x;
  const Vec2 seen = Seen(point);
  Drag({0, 120});  // up
  const Vec2 moved = Seen(point) - seen;
  // The view turned up by the tuned amount: 120 px x weight x s x drag scale.
  const float s = ScreenBehaviour::GetScreenSize();
  const float turn = 120 * controller->fCameraMoveWeight * s * controller->fDragScale;
  float pitch = before - raw->GetLocalEulerAngles().x;
  pitch -= 360 * std::round(pitch / 360);
  EXPECT_NEAR(pitch, turn, 0.01f);
  // ... so the picture went down under the finger by about the 120 pixels it moved.
  EXPECT_NEAR(moved.y, -120, 12) << "the picture moved " << moved.y << " px";
  EXPECT_NEAR(moved.x, 0, 1);
  Drag({-90, 0});  // left
  EXPECT_NEAR(Seen(point).x - seen.x, 90, 9);
}

TEST_F(AimFeelTest, TheAimSlowsNoticeablyOverATarget) {
  Boot();
  TargetsBehind();
  Raise();
  // One target with its hips on the crosshair, 30 m out.
  HumanBehaviour* target = HumanBehaviour::Humans.front().Get();
  ASSERT_NE(target, nullptr);
  const Vec3 centre = raw->GetPosition() + raw->Forward() * 30.0f;
  target->GetTransform().SetPosition(target->GetTransform().GetPosition() + centre -
                                     target->GetHipsPosition());
  const Vec3 point = Ahead();
  const Vec2 seen = Seen(point);
  Drag({24, 0}, 4);
  const float moved = Seen(point).x - seen.x;
  // Free, the picture would follow the finger's 24 px; over the hips it moves under half that.
  EXPECT_LT(std::abs(moved), 12) << moved;
  EXPECT_GT(std::abs(moved), 1) << "slowed, not stopped";
}

TEST_F(AimFeelTest, TheSensitivitySavedInTheSettingsViewScalesTheDrag) {
  Boot();
  TargetsBehind();
  Tap("Setting");
  ASSERT_NE(ButtonPoint(*rt, "More"), std::nullopt) << "the settings view has the sensitivity";
  for (int i = 0; i < 5; ++i) Tap("More");
  Tap("Save");
  EXPECT_NEAR(rt->Settings().GetFloat("AimSensitivity", 0), 1.5f, 1e-5f);
  Seconds(0.6);
  Raise();
  const Vec3 point = Ahead();
  const Vec2 seen = Seen(point);
  Drag({0, 80});
  EXPECT_NEAR(Seen(point).y - seen.y, -120, 12) << "1.5 times the finger's 80 px";
}

TEST_F(AimFeelTest, ASwitchThatIsOffShowsItsEmptyBox) {
  Boot();
  Tap("Setting");
  engine::Transform* view = nullptr;
  for (int s = 0; s < rt->Scenes().SceneCount() && view == nullptr; ++s)
    for (engine::Entity* root : rt->Scenes().GetSceneAt(s).GetRootEntities())
      for (ViewConfig* v : root->GetComponentsInChildren<ViewConfig>()) view = &v->GetTransform();
  ASSERT_NE(view, nullptr) << "the settings view did not open";
  engine::Transform* box = view->Find("Panel/NotSound/Box");
  engine::Transform* check = view->Find("Panel/NotSound/On");
  ASSERT_TRUE(box && check);
  EXPECT_TRUE(box->GetEntity().IsActiveInHierarchy());
  EXPECT_TRUE(check->GetEntity().IsActiveInHierarchy()) << "sound is on for a new player";
  Tap("NotSound");
  EXPECT_TRUE(box->GetEntity().IsActiveInHierarchy()) << "the empty box stays";
  EXPECT_FALSE(check->GetEntity().IsActiveInHierarchy());
}

// The tutorial's guidance: the hand and the three words while it waits for a shot, the line
// about dragging and releasing while the scope is up, and nothing on a stage.
TEST_F(AimFeelTest, TheTutorialGuidesPressDragAndRelease) {
  ASSERT_TRUE(rt->Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single));
  for (int i = 0; i < 600 && !(StageBehaviour::This && !LogoScreen::Active()); ++i) rt->Step();
  Seconds(0.6);
  ASSERT_TRUE(GameBehaviour::IsTutorial());
  engine::Transform* guide = nullptr;
  for (int s = 0; s < rt->Scenes().SceneCount() && guide == nullptr; ++s)
    for (engine::Entity* root : rt->Scenes().GetSceneAt(s).GetRootEntities())
      for (TutorialGuide* g : root->GetComponentsInChildren<TutorialGuide>())
        guide = &g->GetTransform();
  ASSERT_NE(guide, nullptr);
  auto shown = [&](const char* part) {
    engine::Transform* t = guide->Find(part);
    return t != nullptr && t->GetEntity().IsActiveInHierarchy();
  };
  EXPECT_TRUE(shown("Ready"));
  EXPECT_FALSE(shown("Aiming"));
  EXPECT_TRUE(shown("Ready/Finger/Hand"));
  // The hand presses: a ring shows under its fingertip at some moment of the loop.
  bool ring = false;
  for (int i = 0; i < 4 * 60 && !ring; ++i) {
    rt->Step();
    ring = shown("Ready/Finger/Ring");
  }
  EXPECT_TRUE(ring);

  controller = PlayerController::This.Get();
  lens = Framework::Camera()->Get();
  Raise();
  EXPECT_FALSE(shown("Ready"));
  EXPECT_TRUE(shown("Aiming"));
  input().ReleaseMouse(0, mouse);
  Seconds(0.1);
  EXPECT_FALSE(shown("Ready")) << "not in the moment after the shot";
  EXPECT_FALSE(shown("Aiming"));
  Seconds(0.7);
  EXPECT_TRUE(shown("Ready")) << "back for the next shot";
  EXPECT_EQ(TutorialGuide::Current(), TutorialGuide::Step::Ready);

  TearDown();
  SetUp();
  Boot();
  EXPECT_EQ(TutorialGuide::Current(), TutorialGuide::Step::None) << "no guide on a stage";
}

}  // namespace
}  // namespace longshot
