#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "camera/field_of_view_behaviour.h"
#include "camera/rig_ease.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "camera/vibrate_behaviour.h"
#include "camera/zoom_behaviour.h"
#include "camera_fixture.h"

using namespace sniper;

namespace camera_test {
namespace {

float Eased(float t, float pow) {
  return std::sin(std::pow(t, pow) * 3.1415927f / 2);
}

// Each tween over 1 s from `from` to `to`, read at a few progress values and at
// the end; frames of 0.02 s make progress t = 0.02 per frame on every clock.
TEST_F(CameraTest, EveryTweenFollowsItsEasedCurveAndEndsExactlyOnItsTarget) {
  struct Row {
    const char* name;
    float pow;
    float from, to;
    std::function<void(CameraBehaviour&)> start;
    std::function<float(CameraBehaviour&)> read;
    std::function<bool(CameraBehaviour&)> running;
  };
  const engine::Quat turned = engine::EulerToQuat({0, 80, 0});
  const Row rows[] = {
      {"translate", 2, 0, 10,
       [](CameraBehaviour& c) {
         c.Translate()->ON({10, 0, 0}, 1, 2);
       },
       [](CameraBehaviour& c) { return c.Transform()->GetPosition().x; },
       [](CameraBehaviour& c) { return c.Translate()->IsAction(); }},
      {"translate pow 3", 3, 0, 10,
       [](CameraBehaviour& c) {
         c.Translate()->ON({10, 0, 0}, 1, 3);
       },
       [](CameraBehaviour& c) { return c.Transform()->GetPosition().x; },
       [](CameraBehaviour& c) { return c.Translate()->IsAction(); }},
      {"rotation", 2, 0, 80,
       [&](CameraBehaviour& c) {
         auto* r = c.GetRawCameraTransform()->GetEntity().AddComponent<RotationBehaviour>();
         r->ON(turned, 1);
       },
       [](CameraBehaviour& c) { return c.GetRawCameraTransform()->GetLocalEulerAngles().y; },
       [](CameraBehaviour& c) {
         return c.GetRawCameraTransform()
             ->GetEntity()
             .GetComponent<RotationBehaviour>()
             ->IsAction();
       }},
      {"field of view", 2, 60, 10, [](CameraBehaviour& c) { c.FieldOfView()->ON(10, 1); },
       [](CameraBehaviour& c) { return c.Get()->GetFieldOfView(); },
       [](CameraBehaviour& c) { return c.FieldOfView()->IsAction(); }},
      {"zoom", 2, 5, 2, [](CameraBehaviour& c) { c.Zoom()->ON(2, 1); },
       [](CameraBehaviour& c) { return c.Zoom()->Get(); },
       [](CameraBehaviour& c) { return c.Zoom()->IsAction(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CameraBehaviour* rig = MakeRig();
    row.start(*rig);
    int frame = 0;
    for (int at : {10, 25, 40}) {
      Frames(at - frame);
      frame = at;
      const float k = Eased(0.02f * at, row.pow);
      float want = row.from + (row.to - row.from) * k;
      // The turn is a normalised blend of quaternions, not of angles.
      if (std::string(row.name) == "rotation")
        want = engine::QuatToEuler(engine::Nlerp({1, 0, 0, 0}, turned, k)).y;
      EXPECT_NEAR(row.read(*rig), want, 2e-3f * std::abs(row.to - row.from)) << "frame " << at;
      EXPECT_TRUE(row.running(*rig));
    }
    Frames(60 - frame);
    EXPECT_NEAR(row.read(*rig), row.to, 1e-4f);
    EXPECT_FALSE(row.running(*rig));
    rt->Destroy(&rig->GetEntity());
    Frames(1);
  }
}

TEST_F(CameraTest, EaseIsTheSineOfTheProgressToThePowerAndHoldsOnePastTheEnd) {
  EXPECT_FLOAT_EQ(RigEase(0.5f, 2), std::sin(0.25f * kRigPi / 2));
  EXPECT_FLOAT_EQ(RigEaseClamped(0, 2), 0);
  EXPECT_FLOAT_EQ(RigEaseClamped(1.2f, 2), 1);  // the bare sine has turned down by then
  EXPECT_LT(RigEase(1.2f, 2), 0.9f);
}

TEST_F(CameraTest, LensCompletionCallsTheCallbackOnceAndClearsIt) {
  CameraBehaviour* rig = MakeRig();
  rig->FieldOfView()->SetCallback(done->Func());
  rig->Zoom()->SetCallback(done->Func());
  rig->FieldOfView()->ON(30, 0.2f);
  rig->Zoom()->ON(8, 0.2f);
  Frames(30);
  EXPECT_EQ(done->calls, 2);
  EXPECT_FALSE(rig->FieldOfView()->callback->Is());
  rig->FieldOfView()->ON(40, 0.2f);
  Frames(30);
  EXPECT_EQ(done->calls, 2);
  EXPECT_EQ(rig->Get()->GetFieldOfView(), 40);
}

// Frames of 0.1 s: the frame clock is capped at 1/30 s a frame while five
// physics steps of 0.02 s run, so the physics clock leads and sets the pace.
TEST_F(CameraTest, LensComponentsStepOnTheFurtherOfTheFrameAndPhysicsClocks) {
  CameraBehaviour* rig = MakeRig();
  clock->SetFrameLength(0.1);
  FieldOfViewBehaviour* fov = rig->FieldOfView();
  ZoomBehaviour* zoom = rig->Zoom();
  std::vector<float> changes;
  fov->onChange.AddListener([&](float v) { changes.push_back(v); });
  fov->ON(10, 2);
  zoom->ON(1, 2);
  Frames(3);
  // Not yet started in the first frame's physics steps: 2 frames of 5 steps.
  EXPECT_NEAR(fov->fLerpFixed, 10 * 0.02f * 0.5f, 1e-5);
  EXPECT_NEAR(fov->fLerpUpdate, 3 * 0.033333335f * 0.5f, 1e-5);
  EXPECT_NEAR(rig->Get()->GetFieldOfView(), 60 - 50 * Eased(0.1f, 2), 1e-3);
  EXPECT_NEAR(zoom->Get(), 5 - 4 * Eased(0.1f, 2), 1e-3);
  // Raised by the step whose clock leads: the first frame step, then the physics
  // steps once their clock has passed the frame clock (4 of the second frame's 5, then all 5).
  EXPECT_EQ(changes.size(), 10u);
  Frames(20);
  EXPECT_EQ(rig->Get()->GetFieldOfView(), 10);
  EXPECT_FLOAT_EQ(zoom->Get(), 1);
  EXPECT_FALSE(fov->IsAction());
}

TEST_F(CameraTest, FieldOfViewChangeRunsOnRealTimeWithTheGameStopped) {
  CameraBehaviour* rig = MakeRig();
  rig->FieldOfView()->SetCallback(done->Func());
  clock->SetFrameLength(1.0 / 30);
  rt->GetTime().timeScale = 0;
  rig->FieldOfView()->ON(10, 0.5f);
  Frames(14);
  EXPECT_TRUE(rig->FieldOfView()->IsAction());
  Frames(1);
  EXPECT_FALSE(rig->FieldOfView()->IsAction());
  EXPECT_EQ(rig->Get()->GetFieldOfView(), 10);
  EXPECT_EQ(done->calls, 1);
}

TEST_F(CameraTest, FieldOfViewAtItsValueRefusesAndATimeOfZeroJumps) {
  CameraBehaviour* rig = MakeRig();
  FieldOfViewBehaviour* fov = rig->FieldOfView();
  int changes = 0;
  fov->onChange.AddListener([&](float) { ++changes; });
  EXPECT_FALSE(fov->ON(60, 0.5f));
  EXPECT_FALSE(fov->IsAction());
  EXPECT_TRUE(fov->ON(25, 0));
  EXPECT_EQ(rig->Get()->GetFieldOfView(), 25);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(fov->IsAction());
}

TEST_F(CameraTest, DefaultArgumentsKeepThePreviousDurationAndPower) {
  CameraBehaviour* rig = MakeRig();
  TranslateBehaviour* move = rig->Translate();
  move->ON({1, 0, 0}, 0.5f, 3);
  Frames(30);
  move->ON({2, 0, 0});
  EXPECT_FLOAT_EQ(move->fSpeed, 2);
  EXPECT_FLOAT_EQ(move->fPow, 3);
  ZoomBehaviour* zoom = rig->Zoom();
  zoom->ON(3, 0.25f);
  EXPECT_FLOAT_EQ(zoom->fPow, 2);
  Frames(30);
  zoom->ON(4);
  EXPECT_FLOAT_EQ(zoom->fSpeed, 4);
  EXPECT_FLOAT_EQ(zoom->fPow, 2);
  Frames(30);
  EXPECT_FALSE(zoom->ON(4));
}

// Frames of 0.03 s at a speed of 10: the last frame step takes the progress to
// 1.2, where the bare sine has fallen back to 0.77; the zoom still ends on target.
TEST_F(CameraTest, AZoomWhoseLastStepOvershootsStillEndsOnItsTarget) {
  CameraBehaviour* rig = MakeRig();
  clock->SetFrameLength(0.03);
  ZoomBehaviour* zoom = rig->Zoom();
  zoom->ON(1, 0.1f);
  Frames(4);
  EXPECT_FALSE(zoom->IsAction());
  EXPECT_GE(std::max(zoom->fLerpUpdate, zoom->fLerpFixed), 1.1f);
  EXPECT_FLOAT_EQ(zoom->Get(), 1);
}

// A duration of 0 gives speed 0; the tween ends at its next step instead of never.
TEST_F(CameraTest, AZeroDurationMoveOrTurnEndsAtTheNextFrame) {
  CameraBehaviour* rig = MakeRig();
  rig->Translate()->ON({3, 4, 5}, 0);
  auto* turn = rig->GetRawCameraTransform()->GetEntity().AddComponent<RotationBehaviour>();
  turn->ON(engine::EulerToQuat({0, 30, 0}), 0);
  Frames(1);
  EXPECT_EQ(rig->Transform()->GetPosition(), engine::Vec3(3, 4, 5));
  EXPECT_NEAR(rig->GetRawCameraTransform()->GetLocalEulerAngles().y, 30, 1e-3);
  EXPECT_FALSE(rig->IsAction());
  EXPECT_FALSE(turn->IsAction());
}

TEST_F(CameraTest, LocalMoveRunsInTheParentsSpace) {
  CameraBehaviour* rig = MakeRig();
  rig->Transform()->SetPosition({100, 0, 0});
  auto* move = rig->GetRawCameraTransform()->GetEntity().AddComponent<TranslateBehaviour>();
  move->isLocal = true;
  move->ON({0, 1, -5}, 0.1f);
  Frames(10);
  EXPECT_EQ(rig->GetRawCameraTransform()->GetLocalPosition(), engine::Vec3(0, 1, -5));
  EXPECT_EQ(rig->GetRawCameraTransform()->GetPosition(), engine::Vec3(100, 1, -5));
}

// A turn asked for before the component's first frame is not cancelled by it.
TEST_F(CameraTest, RotationSwitchesOffBeforeItsFirstFrameUnlessATurnWasAskedFor) {
  CameraBehaviour* rig = MakeRig();
  engine::Entity& raw = rig->GetRawCameraTransform()->GetEntity();
  auto* idle = raw.AddComponent<RotationBehaviour>();
  Frames(1);
  EXPECT_FALSE(idle->IsEnabled());
  rt->Destroy(idle);
  Frames(1);
  auto* asked = raw.AddComponent<RotationBehaviour>();
  asked->ON(engine::EulerToQuat({10, 0, 0}), 0.1f);
  Frames(1);
  EXPECT_TRUE(asked->IsAction());
  Frames(10);
  EXPECT_NEAR(rig->GetRawCameraTransform()->GetLocalEulerAngles().x, 10, 1e-3);
}

TEST_F(CameraTest, ShakeKeepsItsFirstRestPositionAndEndsThere) {
  CameraBehaviour* rig = MakeRig();
  VibrateBehaviour* shake = rig->Vibrate();
  engine::Transform* raw = rig->GetRawCameraTransform();
  EXPECT_EQ(&shake->GetEntity(), &raw->GetEntity());
  shake->CallBack(done->Func());
  shake->ON(0);
  EXPECT_FALSE(shake->IsAction());
  shake->ON(0.25f);
  Frames(3);
  EXPECT_NE(raw->GetLocalPosition(), engine::Vec3(0, 0, -5));
  shake->ON(0.25f);  // while running: amplitude up again, rest position kept
  EXPECT_EQ(shake->vPos, engine::Vec3(0, 0, -5));
  EXPECT_FLOAT_EQ(shake->value, 0.25f);
  // Frames of 1/50 s are 1.2 target frames, so each frame keeps 0.853 of the amplitude.
  Frames(1);
  EXPECT_NEAR(shake->value, 0.25f * 0.853f, 1e-5);
  Frames(200);
  EXPECT_FALSE(shake->IsAction());
  EXPECT_EQ(raw->GetLocalPosition(), engine::Vec3(0, 0, -5));
  EXPECT_EQ(done->calls, 1);
}

// An idle shake has no rest position: stopping it leaves the camera where it is
// (the ready pose stops the shake on every shot, and the zoom moves the raw camera).
TEST_F(CameraTest, StoppingAnIdleShakeLeavesTheCameraWhereItIs) {
  CameraBehaviour* rig = MakeRig();
  rig->Vibrate()->CallBack(done->Func());
  rig->Zoom()->ON(9, 0);
  rig->Vibrate()->OFF();
  EXPECT_EQ(rig->GetRawCameraTransform()->GetLocalPosition(), engine::Vec3(0, 0, -9));
  EXPECT_EQ(done->calls, 1);
}

}  // namespace
}  // namespace camera_test
