/*
 * Checks the animations that scale, move and turn plain entities, by starting them, running a
 * known number of frames and comparing the transform. The first tests drive components that
 * animate their own entity and take their base from its state at the start. The MoveTo tests use
 * the static StartMove and StartRotate instead, where an executor component runs the routine,
 * another entity's transform is changed, and a task handle kept by the caller ties successive
 * calls together. Both groups run on game time by default, so the time scale stops or slows them.
 */
#include "kit/animation/simple_animation.h"

#include <gmock/gmock.h>

#include <cmath>

#include "animation_fixture.h"
#include "platform/core/log.h"

using namespace kit;

namespace engine::test {
namespace {

using WorldAnimations = AnimationTest;

// For values sampled on the way and for angles. Where a run writes its end value outright, the
// tests compare exactly with EXPECT_EQ instead.
void ExpectVec3(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The scale is set before the component is added, so a component that records its entity's state
// on creation sees it. An AnimTime of 1 makes a run eight frames long.
template <class T>
T* MakeOn(const char* name, Vec3 scale = {1, 1, 1}) {
  Entity* e = Entity::Create(name);
  e->GetTransform().SetLocalScale(scale);
  auto* a = e->AddComponent<T>();
  a->AnimTime = 1;
  return a;
}

TEST_F(WorldAnimations, ScaleStartsFromTheCurrentScaleSoForwardRunsAccumulate) {
  auto* twice = MakeOn<SimpleScaleAnimation>("Twice");
  twice->DeltaScale = Vec3(0.5f);
  twice->StartAnimation();
  Seconds(1);
  EXPECT_EQ(twice->GetTransform().GetLocalScale(), Vec3(1.5f));
  EXPECT_FALSE(twice->Animating());
  // No reset in between: the second run takes 1.5 as its base and adds the delta again, 1.5 + 0.5
  // = 2.
  twice->StartAnimation();
  Seconds(1);
  EXPECT_EQ(twice->GetTransform().GetLocalScale(), Vec3(2));

  auto* back = MakeOn<SimpleScaleAnimation>("Back");
  back->DeltaScale = Vec3(0.5f);
  back->StartAnimation();
  Seconds(1);
  int ended = 0;
  // The base of the reversed run is the present 1.5, so the scale jumps up to 1.5 + 0.5 = 2 inside
  // the call and comes back down to 1.5, not to the 1 it had at first.
  back->StartAnimation(true, [&] { ++ended; });
  EXPECT_EQ(back->GetTransform().GetLocalScale(), Vec3(2)) << "the reverse base is the scale now";
  Seconds(0.5);
  ExpectVec3(back->GetTransform().GetLocalScale(), Vec3(1.75f), "half-way back");
  Seconds(0.5);
  EXPECT_EQ(back->GetTransform().GetLocalScale(), Vec3(1.5f));
  EXPECT_EQ(ended, 1);

  auto* toInit = MakeOn<SimpleScaleAnimation>("ToInit");
  toInit->DeltaScale = Vec3(0.5f);
  // The run now arrives at the current scale instead of leaving it: it starts at 1 - 0.5 = 0.5 and
  // ends at 1.
  toInit->ScaleToInitScale = true;
  toInit->StartAnimation();
  EXPECT_EQ(toInit->GetTransform().GetLocalScale(), Vec3(0.5f));
  Seconds(1);
  EXPECT_EQ(toInit->GetTransform().GetLocalScale(), Vec3(1));
}

TEST_F(WorldAnimations, ScaleMirrorsItsCurveInReverse) {
  auto* scale = MakeOn<SimpleScaleAnimation>("Scale");
  scale->DeltaScale = Vec3(1);
  scale->AnimCurve = Curve({{0, 0, 0, 0}, {1, 1, 2, 2}});  // t * t
  scale->StartAnimation();
  Seconds(0.25);
  ExpectVec3(scale->GetTransform().GetLocalScale(), Vec3(1.0625f), "slow at first");
  // Finishing the forward run leaves the scale at 2. The reversed run takes that as its base and
  // therefore begins at 2 + 1 = 3.
  Seconds(0.75);
  scale->StartAnimation(true);
  Seconds(0.25);
  // From 3 back to 2: 3 - (1 - 0.75^2).
  ExpectVec3(scale->GetTransform().GetLocalScale(), Vec3(2.5625f), "fast at first backwards");
}

TEST_F(WorldAnimations, WorldAnimationsStopWithGameTimeUnlessToldToUseRealTime) {
  auto* game = MakeOn<SimpleMoveAnimation>("Game");
  auto* real = MakeOn<SimpleMoveAnimation>("Real");
  EXPECT_FALSE(game->UseRealTime) << "game time by default";
  real->UseRealTime = true;
  // The delay counts on the same clock as the run, so at time scale 0 the game-time move does not
  // even get through its delay.
  for (SimpleMoveAnimation* m : {game, real}) {
    m->DeltaPos = {0, 10, 0};
    m->DelayTime = 0.25f;
  }
  SetTimeScale(0);
  game->StartAnimation();
  real->StartAnimation();
  Seconds(0.75);
  EXPECT_EQ(game->GetTransform().GetLocalPosition(), Vec3(0));
  ExpectVec3(real->GetTransform().GetLocalPosition(), {0, 5, 0}, "delay and half the run");
  SetTimeScale(0.5f);
  // 1.5 s at half speed are 0.75 s of game time: 0.25 s of delay and 0.5 s of the run, hence half
  // of the 10 units. The next second adds the missing 0.5 s.
  Seconds(1.5);
  ExpectVec3(game->GetTransform().GetLocalPosition(), {0, 5, 0}, "at half speed");
  EXPECT_TRUE(game->Animating());
  Seconds(1);
  EXPECT_EQ(game->GetTransform().GetLocalPosition(), Vec3(0, 10, 0));
  EXPECT_FALSE(game->Animating());
}

TEST_F(WorldAnimations, MoveHidesAtItsStartDuringTheDelayAndMovesWithItsFormerScale) {
  struct Case {
    bool reverse, moveToInitPos;
    Vec3 start, end;
    bool hidden;
  };
  // The entity stands at {1, 0, 0} with a delta of {0, 4, 0}. Forwards it goes from there to y =
  // 4, reversed from 4 to 0, and to the initial position from -4 to 0. The reversed run stays
  // visible during its delay.
  const Case cases[] = {
      {false, false, {1, 0, 0}, {1, 4, 0}, true},
      {true, false, {1, 4, 0}, {1, 0, 0}, false},
      {false, true, {1, -4, 0}, {1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reverse " << c.reverse << ", to init " << c.moveToInitPos);
    auto* move = MakeOn<SimpleMoveAnimation>("Move", Vec3(2));
    Transform& t = move->GetTransform();
    // Set after the component was added and still the base of each run, so the base must be read
    // when the run starts, not when the component is created.
    t.SetLocalPosition({1, 0, 0});
    move->DeltaPos = {0, 4, 0};
    move->MoveToInitPos = c.moveToInitPos;
    move->DelayTime = 0.5f;
    move->HideUntilDelay = true;
    move->StartAnimation(c.reverse);
    EXPECT_EQ(t.GetLocalPosition(), c.start) << "placed at its start at once";
    // Three frames, one short of the four that the delay takes.
    Seconds(0.375);
    EXPECT_EQ(t.GetLocalScale() == Vec3(0), c.hidden);
    EXPECT_EQ(t.GetLocalPosition(), c.start);
    // One second since the start: the delay of 0.5 s and half of the run. The scale must be back
    // at 2, the value it had before hiding, and not at 1.
    Seconds(0.625);
    EXPECT_EQ(t.GetLocalScale(), Vec3(2));
    ExpectVec3(t.GetLocalPosition(), (c.start + c.end) * 0.5f, "half-way");
    Seconds(0.5);
    EXPECT_EQ(t.GetLocalPosition(), c.end);
    rt->Destroy(&move->GetEntity());
  }
}

TEST_F(WorldAnimations, SpinTurnsByItsSpeedsWithoutAFinalSnapOrForEver) {
  Frames(1);  // so the first step, in the starting frame, sees a frame length
  auto* spin = MakeOn<SimpleRotateAnimation>("Spin");
  spin->RotateSpeeds = {0, 90, 0};
  // 0.95 s falls between the seventh frame (0.875 s) and the eighth (1 s), so adding up whole
  // steps and computing speed times time give different angles.
  spin->AnimTime = 0.95f;
  int ended = 0;
  spin->StartAnimation(false, [&] { ++ended; });
  Seconds(1);
  // Eight steps of 1/8 s at 90 degrees a second; a snap would give 85.5.
  ExpectVec3(spin->GetTransform().GetLocalEulerAngles(), {0, 90, 0}, "after the run");
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(spin->Animating());

  auto* forever = MakeOn<SimpleRotateAnimation>("Forever");
  // With an AnimTime of 0 the spin has no end, so its end action must not run.
  forever->AnimTime = 0;
  forever->Init({10, 0, 0}, {0, 0, 45});
  int foreverEnded = 0;
  forever->StartAnimation(false, [&] { ++foreverEnded; });
  Seconds(1);
  // One step of 45 / 8 = 5.625 degrees inside the StartAnimation call and eight more in the frames
  // after it: 45 + 5.625.
  ExpectVec3(forever->GetTransform().GetLocalEulerAngles(), {10, 0, 45 + 5.625f},
             "from the angles Init gave");
  SetTimeScale(0);
  Seconds(1);
  ExpectVec3(forever->GetTransform().GetLocalEulerAngles(), {10, 0, 45 + 5.625f},
             "still while game time stands still");
  SetTimeScale(1);
  Seconds(30);
  EXPECT_EQ(foreverEnded, 0);
  EXPECT_TRUE(forever->Animating());
}

TEST_F(WorldAnimations, TurnToInterpolatesEachAngleOnItsOwnTheNumericallyDirectWay) {
  Entity* e = Entity::Create("Turn");
  e->GetTransform().SetLocalEulerAngles({0, 350, 0});
  auto* turn = e->AddComponent<SimpleRotateAnimation>();
  EXPECT_NEAR(turn->InitAngles().y, 350, 1e-3f);
  turn->AnimTime = 1;
  int ended = 0;
  turn->StartAnimation(Vec3(0, 10, 0), [&] { ++ended; });
  Seconds(0.5);
  // From 350 to 10 the plain number passes 180 half-way, whereas the short way would pass 0.
  // Rotations are compared because one rotation can be written as more than one set of Euler
  // angles.
  EXPECT_TRUE(NearlyEqual(e->GetTransform().GetLocalRotation(), EulerToQuat({0, 180, 0})))
      << "the long way round";
  Seconds(0.5);
  ExpectVec3(e->GetTransform().GetLocalEulerAngles(), {0, 10, 0}, "the end angles");
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(turn->Animating());
}

TEST_F(WorldAnimations, OnlyActiveEntitiesStartAndDeactivationLeavesThemAnimating) {
  Entity* e = Entity::Create("Wheel");
  e->SetActive(false);
  auto* spin = e->AddComponent<SimpleRotateAnimation>();
  spin->RotateSpeeds = {0, 0, 90};
  spin->AnimTime = 1;
  int ended = 0;
  // Both overloads, by speeds and by end angles, must refuse to start on an inactive entity and
  // drop the end action.
  spin->StartAnimation(false, [&] { ++ended; });
  spin->StartAnimation(Vec3(0, 0, 90), [&] { ++ended; });
  EXPECT_FALSE(spin->Animating());

  spin->AnimateOnEnable = true;
  e->SetActive(true);
  EXPECT_TRUE(spin->Animating());
  Seconds(0.5);
  e->SetActive(false);
  Seconds(2);
  // Deactivation removes the task but leaves the flag set, so Animating() being true does not
  // prove that a task is running.
  EXPECT_TRUE(spin->Animating());
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(rt->TaskCount(), 0u);
}

// Executor and target are separate entities, so a test can destroy the target while the routine's
// owner lives on. The one handle is passed to each call, which lets a later call stop the earlier
// routine.
class MoveTo : public AnimationTest {
 protected:
  void SetUp() override {
    // The base comes first: it sets up the runtime in which the entities below are created.
    AnimationTest::SetUp();
    executor = Entity::Create("Executor")->AddComponent<Quiet>();
    target = &Entity::Create("Target")->GetTransform();
  }
  Quiet* executor = nullptr;
  Transform* target = nullptr;
  TaskHandle routine;
};

TEST_F(MoveTo, StartMoveReachesItsTargetOnGameTimeAndASecondCallReplacesTheFirst) {
  int first = 0, second = 0;
  SimpleMoveAnimation::StartMove(*executor, *target, routine, {8, 0, 0}, 1, nullptr,
                                 [&] { ++first; });
  EXPECT_TRUE(routine);
  Seconds(0.5);
  ExpectVec3(target->GetLocalPosition(), {4, 0, 0}, "half-way");
  SetTimeScale(0);
  Seconds(1);
  ExpectVec3(target->GetLocalPosition(), {4, 0, 0}, "game time stands still");
  SetTimeScale(1);

  SimpleMoveAnimation::StartMove(*executor, *target, routine, {4, 8, 0}, 1, nullptr,
                                 [&] { ++second; });
  Seconds(0.5);
  ExpectVec3(target->GetLocalPosition(), {4, 4, 0}, "from where the first left it");
  Seconds(0.5);
  EXPECT_EQ(target->GetLocalPosition(), Vec3(4, 8, 0));
  // The replaced move is dropped without its end action; only the second one reports its end.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(rt->TaskCount(), 0u);
}

TEST_F(MoveTo, NoTimeArrivesAtOnceAndTheCurveIsClampedToTheWay) {
  int ended = 0;
  SimpleMoveAnimation::StartMove(*executor, *target, routine, {2, 0, 0}, 0, nullptr,
                                 [&] { ++ended; });
  EXPECT_EQ(target->GetLocalPosition(), Vec3(2, 0, 0));
  EXPECT_EQ(ended, 1) << "inside the call";

  // The curve reaches 1.5 half-way, which would put y at 15 of 10; the move has to hold it at 10.
  const Curve overshoot({{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}});
  SimpleMoveAnimation::StartMove(*executor, *target, routine, {2, 10, 0}, 1, &overshoot);
  Seconds(0.5);
  EXPECT_EQ(target->GetLocalPosition(), Vec3(2, 10, 0)) << "never past the destination";

  // A curve given without keys counts: its value is 0 until the end.
  const Curve empty;
  SimpleMoveAnimation::StartMove(*executor, *target, routine, {0, 0, 0}, 1, &empty);
  // Seven of eight frames with a curve value of 0 leave the target at its start; the last frame
  // then places it on the destination whatever the curve says.
  Seconds(0.875);
  EXPECT_EQ(target->GetLocalPosition(), Vec3(2, 10, 0));
  Seconds(0.125);
  EXPECT_EQ(target->GetLocalPosition(), Vec3(0, 0, 0));
}

TEST_F(MoveTo, StartRotateTurnsTheShortWayAndEndsOnTheTarget) {
  int ended = 0;
  const Quat dest = EulerToQuat({0, 90, 0});
  SimpleRotateAnimation::StartRotate(*executor, *target, routine, dest, 1, nullptr,
                                     [&] { ++ended; });
  Seconds(0.5);
  ExpectVec3(target->GetLocalEulerAngles(), {0, 45, 0}, "half-way");
  SimpleRotateAnimation::StartRotate(*executor, *target, routine, EulerToQuat({0, 0, 0}), 1,
                                     nullptr, [&] { ++ended; });
  Seconds(1);
  ExpectVec3(target->GetLocalEulerAngles(), {0, 0, 0}, "the second turn replaced the first");
  EXPECT_EQ(ended, 1);

  // 270 degrees is the same rotation as -90, so the turn from 0 goes backwards and stands at -45,
  // read as 315, half-way. StartAnimation with end angles would pass 135 instead.
  SimpleRotateAnimation::StartRotate(*executor, *target, routine, EulerToQuat({0, 270, 0}), 1);
  Seconds(0.5);
  ExpectVec3(target->GetLocalEulerAngles(), {0, 315, 0}, "the short way, through -45");
  Seconds(0.5);
  EXPECT_TRUE(NearlyEqual(target->GetLocalRotation(), EulerToQuat({0, 270, 0})));
}

TEST_F(MoveTo, ATargetDestroyedOnTheWayEndsTheMoveQuietly) {
  int ended = 0;
  SimpleMoveAnimation::StartMove(*executor, *target, routine, {8, 0, 0}, 1, nullptr,
                                 [&] { ++ended; });
  Seconds(0.25);
  // The executor is still alive, so the routine is not stopped with its owner. It has to notice
  // that the target is gone and finish without touching it or calling the end action.
  rt->Destroy(&target->GetEntity());
  Seconds(1);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(rt->TaskCount(), 0u);
}

}  // namespace
}  // namespace engine::test
