/*
 * Runs small scene components in a stepped runtime and checks, frame by frame, what they do to
 * entities, transforms and files. Each test builds its entities, sets the component's public
 * fields, advances the clock with Step or Run, then reads the result back. SetUp registers the
 * component types before a test adds one, and input is posted before the Step that should see it.
 * The screenshot test replaces a static capture hook and the data folder, so it has to put both
 * back itself.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "gameplay/attach_behaviour.h"
#include "gameplay/cam.h"
#include "gameplay/destroy_behaviour.h"
#include "gameplay/ferris_wheel_rotation.h"
#include "gameplay/ferris_wheel_seats_pos.h"
#include "gameplay/inactive_behaviour.h"
#include "gameplay/scene_utility_register.h"
#include "gameplay/simple_mover.h"
#include "gameplay/swing_behaviour.h"
#include "gameplay/take_screenshot.h"
#include "platform/core/folders.h"
#include "platform/input/input.h"
#include "platform/render/particle_system.h"
#include "support/probe.h"

using namespace sniper;

namespace {

using namespace engine;

// Frames of a quarter second: exact in binary, so round lengths land on frames.
class SceneUtility : public test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    clock->SetFrameLength(0.25);
    RegisterSceneUtilityComponents(rt->Types());
  }
  // Steps until the entity is gone; answers the frames stepped (-1 if it stays).
  int FramesUntilGone(Entity* e, int limit) {
    // A Ref rather than the raw pointer, because it tests false once the entity is destroyed, when
    // the pointer itself would dangle.
    Ref<Entity> ref(e);
    for (int frame = 1; frame <= limit; ++frame) {
      rt->Step();
      // Looked at after the step, so an answer of 1 means gone within the very first frame.
      if (!ref) return frame;
    }
    return -1;
  }
};

TEST_F(SceneUtility, DestroyWaitsForItsDelayOrItsParticleSystem) {
  // The component is added when the entity is made, before the first frame.
  Entity* plain = Entity::Create("Plain");
  plain->AddComponent<DestroyBehaviour>();
  EXPECT_EQ(FramesUntilGone(plain, 20), 1);

  // A 1.5 s effect, assembled inactive as a template copy would be.
  Entity* effect = Entity::Create("Effect");
  effect->SetActive(false);
  Entity* sparks = Entity::Create("Sparks", &effect->GetTransform());
  sparks->AddComponent<ParticleSystem>()->Main().duration = 1.5f;
  auto* destroy = effect->AddComponent<DestroyBehaviour>();
  effect->SetActive(true);
  // No frame is stepped between activation and this check, so the delay must already have been
  // taken from the child's duration.
  EXPECT_FLOAT_EQ(destroy->delay, 1.5f);
  EXPECT_EQ(FramesUntilGone(effect, 20), 6);  // 6 × 0.25 s

  Entity* timed = Entity::Create("Timed");
  // Set after the component was added to an active entity, and it still counts: 1 s at 0.25 s a
  // frame is 4 frames.
  timed->AddComponent<DestroyBehaviour>()->delay = 1;
  EXPECT_EQ(FramesUntilGone(timed, 20), 4);
}

TEST_F(SceneUtility, InactiveHidesAfterItsDelayAndAgainWhenShownOnceMore) {
  Entity* e = Entity::Create("Hint");
  e->SetActive(false);
  // The entity is inactive here so that the delay is in place before the component first becomes
  // active. 0.5 s is two frames: still shown after the first, hidden after the second.
  e->AddComponent<InactiveBehaviour>()->delay = 0.5f;
  e->SetActive(true);
  rt->Step();
  EXPECT_TRUE(e->IsActiveSelf());
  rt->Step();
  EXPECT_FALSE(e->IsActiveSelf());

  // Shown again, it stays for its whole delay rather than vanishing at once.
  e->SetActive(true);
  rt->Step();
  EXPECT_TRUE(e->IsActiveSelf());
  rt->Step();
  EXPECT_FALSE(e->IsActiveSelf());
}

TEST_F(SceneUtility, AttachFollowsTheTargetsMovementButNotItsRotation) {
  Entity* target = Entity::Create("Target");
  target->GetTransform().SetPosition({1, 0, 0});
  Entity* follower = Entity::Create("Follower");
  follower->GetTransform().SetPosition({1, 2, 3});
  follower->AddComponent<AttachBehaviour>()->target = &target->GetTransform();
  // The offset has to be known before the target moves, hence a frame between attaching and
  // moving.
  rt->Step();
  target->GetTransform().SetPosition({5, 5, 5});
  target->GetTransform().SetEulerAngles({0, 90, 0});
  rt->Step();
  // The follower started at an offset of (0, 2, 3) from the target, so it belongs at (5, 5, 5) +
  // (0, 2, 3) = (5, 7, 8). If the 90 degree turn counted, the 3 along z would have moved into x.
  const Vec3 p = follower->GetTransform().GetPosition();
  EXPECT_NEAR(p.x, 5, 1e-5f);
  EXPECT_NEAR(p.y, 7, 1e-5f);
  EXPECT_NEAR(p.z, 8, 1e-5f);
}

TEST_F(SceneUtility, SeatsKeepHangingDownOnATurningWheel) {
  // The park turns the wheel to face along its own forward; the seats face with it.
  Entity* park = Entity::Create("Park");
  park->GetTransform().SetEulerAngles({0, 30, 0});
  Entity* wheel = Entity::Create("Wheel", &park->GetTransform());
  wheel->AddComponent<FerrisWheel_Rotation>()->speed = 90;  // a quarter second: 22.5 degrees
  Entity* seat = Entity::Create("Seat", &wheel->GetTransform());
  seat->GetTransform().SetLocalPosition({0, 3, 0});
  seat->AddComponent<FerrisWheel_SeatsPos>();
  rt->Run(2);
  EXPECT_NEAR(wheel->GetTransform().GetLocalEulerAngles().z, 45, 1e-3f);
  // The seat's own down direction in world space: still straight down although its parent wheel
  // has turned 45 degrees.
  const Vec3 down = seat->GetTransform().GetRotation() * Vec3(0, -1, 0);
  EXPECT_NEAR(down.y, -1, 1e-5f);
  // Two unit vectors differ by zero only if they point the same way, so the seat has kept the
  // park's 30 degree heading.
  const Vec3 facing = seat->GetTransform().Forward() - park->GetTransform().Forward();
  EXPECT_NEAR(glm::length(facing), 0, 1e-5f);
}

TEST_F(SceneUtility, ASignSwingsLegAfterLegFromSideToSideAndHoldsWhilePaused) {
  Entity* sign = Entity::Create("Sign");
  auto* swing = sign->AddComponent<SwingBehaviour>();
  swing->swingAngle = 12;
  swing->legTime = 1;  // four frames a leg
  const auto z = [&] { return sign->GetTransform().GetLocalEulerAngles().z; };
  rt->Step();  // starts, and turns from the first frame
  rt->Run(2);
  EXPECT_GT(z(), 0);
  EXPECT_LT(z(), 12);
  // Five frames in, the sign stands at the end of its first leg; four more take it through a whole
  // leg to the other side.
  rt->Run(2);
  EXPECT_NEAR(z(), 12, 1e-3f);
  rt->Run(4);
  // The angle reads back between 0 and 360, so -12 shows as 348.
  EXPECT_NEAR(z(), 360 - 12, 1e-3f);
  rt->GetTime().timeScale = 0;
  rt->Step();
  // Sampled after one frame at time scale zero, so the comparison below is between paused frames
  // alone and can be exact.
  const float held = z();
  rt->Run(3);
  EXPECT_EQ(z(), held);
  rt->GetTime().timeScale = 1;
  // Four running frames are a whole leg, which ends on the other side, away from the held angle.
  rt->Run(4);
  EXPECT_NE(z(), held);
}

TEST_F(SceneUtility, SimpleMoverReturnsToItsStartAtTheEndOfEachRound) {
  Entity* e = Entity::Create("Balloon");
  e->GetTransform().SetPosition({0, 1, 0});
  auto* mover = e->AddComponent<SimpleMover>();
  mover->MoveTime = 2;
  mover->speed = 0.5f;
  // Runs from 1 at time 0 to 3 at time 1, so the scale is 1 + 2t, with t the share of the round
  // that has passed.
  mover->curve = Curve::Linear(0, 1, 1, 3);
  // Rounds end in the first frame past 2 s: frame 9, then 9 frames later.
  for (int frame = 1; frame <= 18; ++frame) {
    rt->Step();
    const bool back = frame == 9 || frame == 18;
    EXPECT_EQ(e->GetTransform().GetPosition().z == 0, back) << frame;
  }
  // Frame 19 is the first of the third round. One step of 0.5 has been made, not multiplied by the
  // frame time (that would give 0.125), and the scale is 1 + 2 × 0.125 = 1.25.
  rt->Step();
  EXPECT_FLOAT_EQ(e->GetTransform().GetPosition().z, 0.5f) << "a fixed step per frame";
  EXPECT_FLOAT_EQ(e->GetTransform().GetLocalScale().x, 1.25f);  // curve at 0.25 / 2
  EXPECT_FLOAT_EQ(e->GetTransform().GetPosition().y, 1);
}

TEST_F(SceneUtility, CamCyclesThroughItsPositionsBothWays) {
  Entity* e = Entity::Create("Cam");
  auto* cam = e->AddComponent<Cam>();
  cam->CameraVector = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  cam->CamIndex = 2;
  Input& input = rt->Service<Input>();
  struct Step {
    int mouseButton;  // Fire1: left, Fire2: right
    int index;
  };
  // From index 2 a left press wraps forward to 0, a right press wraps back to 2, another right
  // goes to 1, and a left returns to 2.
  const Step steps[] = {{0, 0}, {1, 2}, {1, 1}, {0, 2}};
  for (const Step& s : steps) {
    input.PressMouse(s.mouseButton, {1, 1});
    rt->Step();
    // The release gets a frame of its own so that the next press is a new one; that frame must not
    // move the index again.
    input.ReleaseMouse(s.mouseButton, {1, 1});
    rt->Step();
    EXPECT_EQ(cam->CamIndex, s.index);
    EXPECT_FLOAT_EQ(e->GetTransform().GetPosition().x, static_cast<float>(s.index));
  }
  // An authored index past either end wraps around the list.
  struct Authored {
    int index;
    int wrapped;
  };
  // With three positions, 4 and 7 both wrap to 1. C++'s own % gives -1 for both -1 and -4, so
  // negative indices need a correction to reach 2.
  const Authored authored[] = {{4, 1}, {7, 1}, {-1, 2}, {-4, 2}};
  for (const Authored& a : authored) {
    cam->CamIndex = a.index;
    rt->Step();
    EXPECT_EQ(cam->CamIndex, a.wrapped) << a.index;
    EXPECT_FLOAT_EQ(e->GetTransform().GetPosition().x, static_cast<float>(a.wrapped)) << a.index;
  }
  // No positions: the entity stays and the buttons leave the index alone.
  cam->CameraVector.clear();
  e->GetTransform().SetPosition({5, 5, 5});
  input.PressMouse(0, {1, 1});
  rt->Step();
  // The 2 is left over from the last authored case, -4; the left press did not move it on.
  EXPECT_EQ(cam->CamIndex, 2);
  EXPECT_FLOAT_EQ(e->GetTransform().GetPosition().x, 5);
}

TEST_F(SceneUtility, ScreenshotsTakeTheFirstFreeFileName) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("longshot-shots-" + std::to_string(::getpid()));
  // Files left by an earlier run would shift the numbers expected below.
  std::filesystem::remove_all(dir);
  const std::filesystem::path oldDir = Folders::DataDir();
  Folders::SetDataDir(dir);
  std::vector<std::filesystem::path> shots;
  TakeScreenshot::SetCapture([&](const std::filesystem::path& file) {
    shots.push_back(file);
    return files::WriteAllText(file, "png");
  });
  // Number 0 is taken from the start, which makes 1 the first free one.
  files::WriteAllText(std::filesystem::path(Folders::DataPath()) / "screenshot0.png", "old");
  auto* shot = Entity::Create("Shots")->AddComponent<TakeScreenshot>();
  Input& input = rt->Service<Input>();
  for (int i = 0; i < 2; ++i) {
    input.KeyDown(KeyCode::F1);
    rt->Step();
    input.KeyUp(KeyCode::F1);
    rt->Step();
  }
  // Undone before the first ASSERT, which leaves the test at once when it fails and would skip
  // this.
  TakeScreenshot::SetCapture(nullptr);
  Folders::SetDataDir(oldDir);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].filename(), "screenshot1.png");
  EXPECT_EQ(shots[1].filename(), "screenshot2.png");
  EXPECT_EQ(shot->screenshotCount, 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
