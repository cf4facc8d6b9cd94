/*
 * Drives a camera rig of three nested transforms and compares it with values worked out by hand.
 * The unit follows a target, the pivot under it takes the height and angles, and the camera under
 * that takes the offset, the length and any shake. Changes to the rig's fields reach the pivot and
 * camera transforms in the late phase, so tests step a frame before reading those. Blends, glides
 * and shakes advance by the frame time, 0.1 s here, and the checks depend on counting frames.
 */
#include "kit/world/chasing_camera_unit.h"

#include <gmock/gmock.h>

#include <cmath>

#include "kit/world/world_fixture.h"
#include "platform/core/random.h"

using namespace kit;

namespace engine::test {
namespace {

ChasingCameraUnitValueInfo Set(std::string name, float height, float length, Vec3 angles,
                               Vec3 offset) {
  return {std::move(name), height, length, angles, offset};
}

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ChasingCamera : public WorldTest {
 protected:
  // Frames of 0.1 s, so a one-second change takes ten of them.
  void SetUp() override {
    WorldTest::SetUp();
    clock->SetFrameLength(0.1);
  }

  // The unit with its pivot and camera children, created once its fields are set.
  ChasingCameraUnit* MakeRig(std::vector<ChasingCameraUnitValueInfo> sets, Vec3 at = {0, 0, 0},
                             Transform* chased = nullptr) {
    Entity* unit = Entity::Create("Rig");
    unit->SetActive(false);
    unit->GetTransform().SetPosition(at);
    // The rig is handed no pointers to its pivot and camera and has to find them below itself, so
    // both must exist before the unit is activated.
    Entity* pivot = Entity::Create("Pivot", &unit->GetTransform());
    Entity::Create("Camera", &pivot->GetTransform());
    auto* rig = unit->AddComponent<ChasingCameraUnit>();
    rig->valueInfos = std::move(sets);
    rig->target.Reset(chased);
    unit->SetActive(true);
    return rig;
  }
  static std::vector<ChasingCameraUnitValueInfo> TwoSets() {
    // Height, length, angles and offset all differ between the two sets, so a change that left one
    // of them out would show.
    return {Set("Start", 2, 10, {15, -40, 0}, {0, 0, 0}), Set("Far", 6, 20, {35, 0, 0}, {1, 2, 0})};
  }
  static void ExpectShape(const ChasingCameraUnit& rig, float height, float length, Vec3 angles,
                          Vec3 offset, float tolerance = 1e-4f) {
    // Compares the rig's fields, not its transforms. ChangeValue writes the fields at once, so
    // this check needs no step after it.
    EXPECT_NEAR(rig.height, height, tolerance);
    EXPECT_NEAR(rig.length, length, tolerance);
    ExpectNear(rig.angles, angles, tolerance);
    ExpectNear(rig.offset, offset, tolerance);
  }
};

TEST_F(ChasingCamera, DefaultsAreTheSceneDefaults) {
  // Built on its own, with no entity and no creation step, so only the initial values of the
  // fields are read.
  ChasingCameraUnit rig;
  EXPECT_EQ(rig.height, 2);
  EXPECT_EQ(rig.length, 10);
  EXPECT_EQ(rig.angles, Vec3(15, -40, 0));
  EXPECT_EQ(rig.animTime, 1);
  EXPECT_EQ(rig.animCurve.KeyCount(), 0u);
  EXPECT_EQ(static_cast<int>(rig.chaseAxis), 7);
  ASSERT_EQ(rig.valueInfos.size(), 1u);
  EXPECT_EQ(rig.valueInfos[0].Name, "Start");
  EXPECT_EQ(rig.valueInfos[0].Height, 2);
  EXPECT_EQ(rig.valueInfos[0].Length, 10);
  EXPECT_EQ(rig.valueInfos[0].Angles, Vec3(15, -40, 0));
  EXPECT_EQ(rig.valueInfos[0].Offset, Vec3(0, 0, 0));
}

TEST_F(ChasingCamera, CreationAppliesTheFirstSetAndTheLatePhaseShapesTheRig) {
  ChasingCameraUnit* rig = MakeRig({Set("Start", 3, 8, {30, 90, 0}, {1, 0, 0})}, {4, 0, 0});
  ExpectShape(*rig, 3, 8, {30, 90, 0}, {1, 0, 0});
  rt->Step();
  Transform& unit = rig->GetTransform();
  EXPECT_EQ(unit.GetPosition(), Vec3(4, 0, 0)) << "placed where it stood, no target";
  EXPECT_EQ(rig->Pivot()->GetLocalPosition(), Vec3(0, 3, 0));
  EXPECT_TRUE(NearlyEqual(rig->Pivot()->GetLocalRotation(), EulerToQuat({30, 90, 0})));
  // The camera's local position is the offset with the length taken off z: (1, 0, 0) and 8 give
  // (1, 0, -8).
  EXPECT_EQ(rig->CamTrans()->GetLocalPosition(), Vec3(1, 0, -8));
  // The camera sits `length` behind the pivot along the pivot's forward axis.
  Vec3 expected = unit.GetPosition() + Vec3(0, 3, 0) + EulerToQuat({30, 90, 0}) * Vec3(1, 0, -8);
  ExpectNear(rig->CamTrans()->GetPosition(), expected);
}

TEST_F(ChasingCamera, ARigWithoutItsChildrenSaysSoAndStillFollows) {
  LogCapture log;
  Entity* player = Place("Player", {3, 0, 0});
  Entity* bare = Entity::Create("Bare");
  bare->SetActive(false);
  auto* rig = bare->AddComponent<ChasingCameraUnit>();
  rig->target.Reset(&player->GetTransform());
  bare->SetActive(true);
  EXPECT_TRUE(log.Contains("needs a pivot child", LogLevel::Warning));
  // Following moves only the unit itself, so it has to work with neither pivot nor camera.
  rt->Step();
  EXPECT_EQ(bare->GetTransform().GetPosition(), Vec3(3, 0, 0));
}

TEST_F(ChasingCamera, FollowsTheTargetOnTheChosenAxesOnly) {
  struct Case {
    ::ChaseAxis axes;
    Vec3 expected;
  };
  const Case cases[] = {
      {::ChaseAxis::Y, {0, 3, 0}},
      {::ChaseAxis::X | ::ChaseAxis::Z, {5, 0, 7}},
      {::ChaseAxis::X | ::ChaseAxis::Y | ::ChaseAxis::Z, {5, 3, 7}},
      {::ChaseAxis::None, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Entity* player = Place("Player", {0, 0, 0});
    ChasingCameraUnit* rig = MakeRig(TwoSets(), {0, 0, 0}, &player->GetTransform());
    rig->ChaseAxis(c.axes);
    rt->Step();
    player->GetTransform().SetPosition({5, 3, 7});
    rt->Step();
    // An axis that is not chased keeps the unit's own value, 0 here: with Y alone, a target at (5,
    // 3, 7) gives (0, 3, 0).
    EXPECT_EQ(rig->GetTransform().GetPosition(), c.expected) << static_cast<int>(c.axes);
    // Falling back down, the unit goes with it on the chased axes.
    player->GetTransform().SetPosition({5, -1, 7});
    rt->Step();
    if (HasFlag(c.axes, ::ChaseAxis::Y)) {
      EXPECT_EQ(rig->GetTransform().GetPosition().y, -1);
    }
    rt->Destroy(&rig->GetEntity());
    rt->Destroy(player);
    rt->Step();
  }
}

TEST_F(ChasingCamera, ChangeValueByIndexOrNameAppliesAtOnce) {
  ChasingCameraUnit* rig = MakeRig(TwoSets());
  rig->ChangeValue(static_cast<uint16_t>(1));
  ExpectShape(*rig, 6, 20, {35, 0, 0}, {1, 2, 0});
  rig->ChangeValue(std::string("Start"));
  ExpectShape(*rig, 2, 10, {15, -40, 0}, {0, 0, 0});
  rig->ChangeValue(Set("", 1, 1, {0, 0, 0}, {0, 0, 1}));
  ExpectShape(*rig, 1, 1, {0, 0, 0}, {0, 0, 1});
  rt->Step();
  // The offset's z of 1 and the length of 1 cancel out, so the camera ends up on the pivot.
  EXPECT_EQ(rig->CamTrans()->GetLocalPosition(), Vec3(0, 0, 0));
}

TEST_F(ChasingCamera, UnknownNamesAndIndexesAreLoggedAndChangeNothing) {
  LogCapture log;
  // No set is called Start here, so the shape checked below shows that creation takes set 0 by its
  // position and not by its name.
  ChasingCameraUnit* rig = MakeRig({Set("Wide", 6, 20, {35, 0, 0}, {1, 2, 0})});
  ExpectShape(*rig, 6, 20, {35, 0, 0}, {1, 2, 0});

  rig->ChangeValue(std::string("Start"));
  EXPECT_TRUE(log.Contains("ChasingCameraUnit: key was not found. (Start)"));
  // With one set, index 1 is the first that is out of range.
  rig->ChangeValue(static_cast<uint16_t>(1));
  EXPECT_TRUE(log.Contains("ChasingCameraUnit: index was out of range. (1)"));
  rig->ChangeValueWithAnim(std::string("Close"));
  EXPECT_TRUE(log.Contains("ChasingCameraUnit: key was not found. (Close)"));
  // 300 does not fit in eight bits, so the logged number also shows that the index is not cut down
  // to a byte.
  rig->ChangeValueWithAnim(static_cast<uint16_t>(300));
  EXPECT_TRUE(log.Contains("ChasingCameraUnit: index was out of range. (300)"));
  // An unknown name gives null as well as a log line, so callers have to check the result before
  // using it.
  EXPECT_EQ(rig->GetValueInfo("Start"), nullptr);
  EXPECT_TRUE(log.Contains("GetValueInfo: key was not found. (Start)"));
  ASSERT_NE(rig->GetValueInfo("Wide"), nullptr);
  EXPECT_EQ(rig->GetValueInfo("Wide")->Length, 20);

  // Three more frames would reveal a blend started by one of the rejected animated changes.
  rt->Run(3);
  ExpectShape(*rig, 6, 20, {35, 0, 0}, {1, 2, 0});
}

TEST_F(ChasingCamera, ARepeatedSetNameIsLoggedAndTheLaterSetWins) {
  LogCapture log;
  ChasingCameraUnit* rig = MakeRig(
      {Set("Start", 2, 10, {15, -40, 0}, {0, 0, 0}), Set("Start", 4, 12, {20, 0, 0}, {0, 1, 0})});
  EXPECT_TRUE(log.Contains("(Start)", LogLevel::Warning));
  // Still placed and shaped by set 0 when created.
  ExpectShape(*rig, 2, 10, {15, -40, 0}, {0, 0, 0});
  // Lookup by name reaches the later set, while creation went by position, so the same name stands
  // for a different shape than the one the rig began with.
  rig->ChangeValue(std::string("Start"));
  ExpectShape(*rig, 4, 12, {20, 0, 0}, {0, 1, 0});
}

// The blend at a step is start + (end - start) * curve(t / duration); t grows by
// the frame time after each step, and the set is copied exactly at the end.
TEST_F(ChasingCamera, AnimatedChangeFollowsTheCurveAndEndsOnTheSet) {
  // This curve ends at 0.5 on purpose. It cannot be mistaken for a straight line, and by itself it
  // would stop the height at 2 + 4 × 0.5 = 4, so reaching 6 proves that the set is copied in at
  // the end.
  const Curve unitCurve = Curve::Linear(0, 0, 1, 0.5f);
  const Curve argumentCurve = Curve::EaseInOut(0, 0, 1, 1);
  struct Case {
    const char* what;
    // Zero stands for the unit's own animTime and a null curve for its own animCurve; if that has
    // no keys either, the blend is linear.
    float animTime;      // argument
    const Curve* curve;  // argument
    bool unitHasCurve;
    float duration;     // what the blend should take
    float (*k)(float);  // the blend factor at t / duration
  };
  const Case cases[] = {
      {"own time and curve", 0, nullptr, true, 2,
       [](float x) { return Curve::Linear(0, 0, 1, 0.5f).Evaluate(x); }},
      {"given time and curve", 1, &argumentCurve, true, 1,
       [](float x) { return Curve::EaseInOut(0, 0, 1, 1).Evaluate(x); }},
      {"no curve anywhere: a straight line", 1, nullptr, false, 1, [](float x) { return x; }},
  };
  for (const Case& c : cases) {
    ChasingCameraUnit* rig = MakeRig(TwoSets());
    // Different from the 1 s passed as an argument, so the length of the blend shows which of the
    // two was used.
    rig->animTime = 2;
    if (c.unitHasCurve) rig->animCurve = unitCurve;
    rt->Step();
    rig->ChangeValueWithAnim(static_cast<uint16_t>(1), c.animTime, c.curve);
    int frames = static_cast<int>(std::lround(c.duration / 0.1f));
    // Three tenths of the way: the step of the last frame ran at t = 0.3 × duration.
    rt->Run(frames * 3 / 10);
    float k = c.k(0.3f);
    // With the straight line k is 0.3, which gives height 3.2, length 13, angles (21, -28, 0) and
    // offset (0.3, 0.6, 0). With the unit's curve k is 0.15 and the height 2.6.
    ExpectShape(*rig, 2 + 4 * k, 10 + 10 * k, Vec3(15, -40, 0) + Vec3(20, 40, 0) * k,
                Vec3(1, 2, 0) * k, 1e-3f);
    rt->Step();
    // The late phase shapes the rig from the blended values.
    EXPECT_NEAR(rig->Pivot()->GetLocalPosition().y, rig->height, 1e-6f) << c.what;
    rt->Run(frames);
    // By now the frames run exceed the whole duration. A tolerance of 0 holds because the set is
    // copied, not computed.
    ExpectShape(*rig, 6, 20, {35, 0, 0}, {1, 2, 0}, 0);
    rt->Destroy(&rig->GetEntity());
    rt->Step();
  }
}

TEST_F(ChasingCamera, ChangeValueDuringAnAnimatedChangeStopsItAndJumps) {
  ChasingCameraUnit* rig = MakeRig(TwoSets());
  rig->ChangeValueWithAnim(static_cast<uint16_t>(1), 1);
  rt->Run(4);
  EXPECT_GT(rig->height, 2);
  rig->ChangeValue(std::string("Start"));
  ExpectShape(*rig, 2, 10, {15, -40, 0}, {0, 0, 0}, 0);
  // Longer than the whole blend would have taken, so one that was still running would have pulled
  // the rig away from Start.
  rt->Run(12);
  ExpectShape(*rig, 2, 10, {15, -40, 0}, {0, 0, 0}, 0);

  // A new animated change replaces the running one from where it stands.
  rig->ChangeValueWithAnim(static_cast<uint16_t>(1), 1);
  rt->Run(5);
  float midway = rig->height;
  rig->ChangeValueWithAnim(std::string("Start"), 1);
  // 12 frames cover the new blend's ten. Had the old one kept running, it would have ended on the
  // Far set and its height of 6.
  rt->Run(12);
  EXPECT_GT(midway, 2);
  ExpectShape(*rig, 2, 10, {15, -40, 0}, {0, 0, 0}, 0);
}

TEST_F(ChasingCamera, GlidesOntoANewTargetThenFollowsIt) {
  Entity* player = Place("Player", {10, 0, 0});
  ChasingCameraUnit* rig = MakeRig(TwoSets(), {0, 0, 0});
  rt->Step();
  rig->ChaseTargetWithAnim(&player->GetTransform(), 1);
  EXPECT_EQ(rig->Target(), &player->GetTransform()) << "the target is set at once";
  rt->Run(5);
  // Halfway along a straight line (no curve given or set) from the start to the target.
  ExpectNear(rig->GetTransform().GetPosition(), {5, 0, 0}, 1e-3f);
  // The target moves on: the blend is toward where it is now.
  player->GetTransform().SetPosition({20, 0, 0});
  rt->Step();
  // At t = 0.6 the blend runs from the fixed start at 0 to the target's present 20, giving 12;
  // aiming at the old place would give 6.
  ExpectNear(rig->GetTransform().GetPosition(), {12, 0, 0}, 1e-3f);
  rt->Run(5);
  EXPECT_EQ(rig->OffsetFromTarget(), Vec3(0, 0, 0));
  EXPECT_EQ(rig->GetTransform().GetPosition(), Vec3(20, 0, 0));
  player->GetTransform().SetPosition({21, 1, 0});
  rt->Step();
  EXPECT_EQ(rig->GetTransform().GetPosition(), Vec3(21, 1, 0));
}

TEST_F(ChasingCamera, ANewGlideStartsFromWhereTheRunningOneHasGot) {
  Entity* first = Place("First", {10, 0, 0});
  Entity* second = Place("Second", {5, 0, 10});
  ChasingCameraUnit* rig = MakeRig(TwoSets(), {0, 0, 0});
  rt->Step();
  rig->ChaseTargetWithAnim(&first->GetTransform(), 1);
  rt->Run(5);
  ExpectNear(rig->GetTransform().GetPosition(), {5, 0, 0}, 1e-3f);
  rig->ChaseTargetWithAnim(&second->GetTransform(), 1);
  rt->Run(5);
  // Halfway from (5, 0, 0) to (5, 0, 10). Starting from the origin would give x = 2.5 and from the
  // first target 7.5, so x shows where the glide began.
  ExpectNear(rig->GetTransform().GetPosition(), {5, 0, 5}, 1e-3f);
  rt->Run(6);
  EXPECT_EQ(rig->GetTransform().GetPosition(), Vec3(5, 0, 10));
  // No target: the unit stays where it is.
  rig->ChaseTargetWithAnim(nullptr);
  second->GetTransform().SetPosition({0, 0, 0});
  rt->Step();
  EXPECT_EQ(rig->GetTransform().GetPosition(), Vec3(5, 0, 10));
}

TEST_F(ChasingCamera, AGlideBrokenOffByDeactivationLeavesNoOffset) {
  Entity* player = Place("Player", {10, 0, 0});
  ChasingCameraUnit* rig = MakeRig(TwoSets(), {0, 0, 0});
  rig->ChaseTargetWithAnim(&player->GetTransform(), 1);
  rig->StartShake(1, 1);
  rt->Run(3);
  EXPECT_NE(rig->OffsetFromTarget(), Vec3(0, 0, 0));
  // Switching the unit off ends the glide and the shake partway. An offset left over would hold
  // the unit short of its target for good, so both values have to be zero again before the next
  // frame.
  rig->GetEntity().SetActive(false);
  rig->GetEntity().SetActive(true);
  EXPECT_EQ(rig->OffsetFromTarget(), Vec3(0, 0, 0));
  EXPECT_EQ(rig->ShakeValue(), Vec3(0, 0, 0));
  rt->Step();
  EXPECT_EQ(rig->GetTransform().GetPosition(), Vec3(10, 0, 0));
}

TEST_F(ChasingCamera, ShakeStaysWithinTheFadingRadiusAndEndsAtRest) {
  // A fixed seed repeats the same displacements on every run, which the check for a visible shake
  // relies on.
  Random::Shared().Seed(7);
  ChasingCameraUnit* rig = MakeRig(TwoSets());
  rt->Step();
  // Read after a step, because the camera gets its local position only in the late phase.
  const Vec3 rest = rig->CamTrans()->GetLocalPosition();
  rig->StartShake(2, 1);
  float largest = 0;
  for (int frame = 0; frame < 19; ++frame) {
    // The displacement set at t = frame × 0.1 s is bounded by 1 − t / 2.
    float bound = 1 - frame * 0.1f / 2;
    // StartShake sets the first displacement itself, so frame 0 can be checked before any step.
    // The bound falls from 1 there to 0.1 at frame 18.
    EXPECT_LE(glm::length(rig->ShakeValue()), bound + 1e-5f) << frame;
    largest = std::max(largest, glm::length(rig->ShakeValue()));
    rt->Step();
    ExpectNear(rig->CamTrans()->GetLocalPosition(), rest + rig->ShakeValue(), 1e-5f);
  }
  EXPECT_GT(largest, 0.3f) << "a visible shake";
  // 19 + 2 frames make 2.1 s, just past the end of the shake. The camera then matches its rest
  // position exactly, so displacements do not add up over time.
  rt->Run(2);
  EXPECT_EQ(rig->ShakeValue(), Vec3(0, 0, 0));
  EXPECT_EQ(rig->CamTrans()->GetLocalPosition(), rest);
}

TEST_F(ChasingCamera, ShakeOnGameTimeWaitsWhileTimeStandsStillAndRealTimeDoesNot) {
  ChasingCameraUnit* scaled = MakeRig(TwoSets());
  ChasingCameraUnit* real = MakeRig(TwoSets());
  rt->Step();
  rt->GetTime().timeScale = 0;
  scaled->StartShake(0.5f, 1, false);
  real->StartShake(0.5f, 1, true);
  // Ten frames are 1 s of real time, twice the length of the shake. The one on game time still
  // holds its first displacement because its clock has not moved.
  rt->Run(10);
  EXPECT_NE(scaled->ShakeValue(), Vec3(0, 0, 0));
  EXPECT_EQ(real->ShakeValue(), Vec3(0, 0, 0));
  rt->GetTime().timeScale = 1;
  rt->Run(10);
  EXPECT_EQ(scaled->ShakeValue(), Vec3(0, 0, 0));
}

}  // namespace
}  // namespace engine::test
