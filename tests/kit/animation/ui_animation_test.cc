/*
 * Checks the animations of UI elements: scale, move, rotate, fade and blink, and the reverser that
 * plays a group of them backwards. Most tests set fields on a fresh element, call StartAnimation,
 * and compare the element after a known number of frames. StartAnimation takes a reverse flag, a
 * flag to start from the current state instead of the initial one recorded on creation, and an end
 * action. Runs use real time by default, a new start replaces the running one, and deactivating
 * the element stops the task without clearing the animating flag.
 */
#include "kit/animation/ui_animation.h"

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "animation_fixture.h"
#include "platform/core/log.h"
#include "platform/ui/canvas_group.h"

using namespace kit;

namespace engine::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::Pointwise;
using UIAnimations = AnimationTest;

// Made for Pointwise, which passes pairs of an actual and an expected value, so a whole series of
// sampled frames can be compared in one check.
MATCHER(FloatNear, "") {
  return std::abs(std::get<0>(arg) - std::get<1>(arg)) < 1e-5f;
}

// Slow at the start, fast at the end: exactly t * t between its two keys.
Curve EaseIn() {
  // With slopes 0 and 2 at the keys, the cubic between them is 3t^2 - 2t^3 + 2(t^3 - t^2), which
  // leaves t^2. Half-way that gives 0.25.
  return Curve({{0, 0, 0, 0}, {1, 1, 2, 2}});
}

void ExpectVec3(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Looser than the check for scales, as positions here run to a hundred units and more, where a
// float has fewer digits left for the fraction.
void ExpectVec2(Vec2 actual, Vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

TEST_F(UIAnimations, ScaleRunsForwardsAndBackwardsFromItsInitialScaleAndEndsExactly) {
  struct Case {
    bool reverse, scaleToInitScale;
    float start, middle, end;  // x and y; z keeps 1 as the delta's z is 0
  };
  // The initial scale is 1 and the delta 0.2. Forwards a run goes from 1 to 1.2, or with
  // scaleToInitScale from 1 - 0.2 = 0.8 to 1; reverse swaps the two ends.
  const Case cases[] = {
      {false, false, 1.0f, 1.1f, 1.2f},
      {true, false, 1.2f, 1.1f, 1.0f},
      {false, true, 0.8f, 0.9f, 1.0f},
      {true, true, 1.0f, 0.9f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "reverse " << c.reverse << ", to init " << c.scaleToInitScale);
    auto* scale = Element()->AddComponent<UIScaleAnimation>();
    scale->deltaScale = {0.2f, 0.2f, 0};
    scale->scaleToInitScale = c.scaleToInitScale;
    scale->animTime = 1;
    int ended = 0;
    scale->StartAnimation(c.reverse, false, [&] { ++ended; });
    Transform& t = scale->GetTransform();
    ExpectVec3(t.GetLocalScale(), {c.start, c.start, 1}, "at the start");
    Seconds(0.5);
    ExpectVec3(t.GetLocalScale(), {c.middle, c.middle, 1}, "half-way");
    // Now at 0.875 s, the last frame before the end, where the run must still count as animating.
    Seconds(0.375);
    EXPECT_TRUE(scale->animating);
    EXPECT_EQ(ended, 0);
    Frames(1);
    // Compared exactly, since the last frame has to write the end value itself and not a sample
    // near it.
    EXPECT_EQ(t.GetLocalScale(), Vec3(c.end, c.end, 1)) << "the exact end value";
    EXPECT_FALSE(scale->animating);
    EXPECT_EQ(ended, 1);
    // A further second shows that the end action does not run again.
    Seconds(1);
    EXPECT_EQ(ended, 1);
  }
}

TEST_F(UIAnimations, ScalePlaysItsCurveMirroredInReverse) {
  auto* scale = Element()->AddComponent<UIScaleAnimation>();
  scale->deltaScale = {1, 1, 1};
  scale->animCurve = EaseIn();
  scale->animTime = 1;
  Transform& t = scale->GetTransform();

  std::vector<float> forwards, backwards;
  scale->StartAnimation(false, false, {});
  // Each value is taken before its frame runs, so index 0 is the start value and index 8 the end.
  // The loop runs a ninth frame after the last value, by which time the run is over.
  for (int i = 0; i <= 8; ++i, Frames(1)) forwards.push_back(t.GetLocalScale().x);
  // The base is the initial scale 1, not the 2 that the forward run has just left, so this run
  // goes from 2 to 1.
  scale->StartAnimation(true, false, {});
  for (int i = 0; i <= 8; ++i, Frames(1)) backwards.push_back(t.GetLocalScale().x);

  // Forwards 1 + t^2; backwards 2 - (1 - (1 - t)^2): fast at first, slow at the end.
  std::vector<float> expectForwards, expectBackwards;
  for (int i = 0; i <= 8; ++i) {
    // At a quarter of the time, for example, forwards gives 1 + 0.0625 and backwards 2 - (1 -
    // 0.5625) = 1.5625.
    const float t8 = i / 8.0f;
    expectForwards.push_back(1 + t8 * t8);
    expectBackwards.push_back(2 - (1 - (1 - t8) * (1 - t8)));
  }
  EXPECT_THAT(forwards, Pointwise(FloatNear(), expectForwards));
  EXPECT_THAT(backwards, Pointwise(FloatNear(), expectBackwards));
}

TEST_F(UIAnimations, InterfaceAnimationsRunOnRealTimeWhileTheGameIsPaused) {
  auto* realMove = Element("Real")->AddComponent<UIMoveAnimation>();
  auto* gameMove = Element("Game")->AddComponent<UIMoveAnimation>();
  EXPECT_TRUE(realMove->useRealTime) << "real time by default";
  gameMove->useRealTime = false;
  for (UIMoveAnimation* m : {realMove, gameMove}) {
    m->deltaPos = {100, 0};
    m->animTime = 1;
    m->delayTime = 0.5f;
  }
  SetTimeScale(0);
  realMove->StartAnimation();
  gameMove->StartAnimation();
  // Half a second of delay and half of the run on real time. With the time scale at 0 the other
  // move is still waiting in its delay.
  Seconds(1);
  RectTransform& real = *realMove->GetEntity().GetRectTransform();
  RectTransform& game = *gameMove->GetEntity().GetRectTransform();
  ExpectVec2(real.GetAnchoredPosition(), {50, 0}, "the real delay is over, half the run done");
  ExpectVec2(game.GetAnchoredPosition(), {0, 0}, "game time stands still");
  Seconds(0.5);
  EXPECT_EQ(real.GetAnchoredPosition(), Vec2(100, 0));
  EXPECT_FALSE(realMove->animating);
  // The flag covers the delay too: this move counts as animating although it has not left its
  // place.
  EXPECT_TRUE(gameMove->animating);

  SetTimeScale(1);
  // The whole delay and run of the game-time move, 0.5 + 1 s, are still to come, as none of the
  // paused time counted.
  Seconds(1.5);
  EXPECT_EQ(game.GetAnchoredPosition(), Vec2(100, 0));
  EXPECT_FALSE(gameMove->animating);
}

TEST_F(UIAnimations, HideUntilDelayShowsNothingDuringTheDelay) {
  enum Kind { kScale, kMove, kRotate };
  struct Case {
    Kind kind;
    bool reverse;
    bool hidden;
  };
  // Move and scale do not hide when played backwards; the rotation does.
  const Case cases[] = {{kScale, false, true},
                        {kScale, true, false},
                        {kMove, false, true},
                        {kMove, true, false},
                        {kRotate, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", reverse " << c.reverse);
    Entity* e = Element();
    // A scale other than 1, so that putting back a default after hiding would not pass for
    // restoring the element's own scale.
    e->GetTransform().SetLocalScale({2, 2, 1});
    UIAnimation* a = nullptr;
    if (c.kind == kScale) {
      auto* s = e->AddComponent<UIScaleAnimation>();
      s->deltaScale = {1, 1, 0};
      a = s;
    } else if (c.kind == kMove) {
      auto* m = e->AddComponent<UIMoveAnimation>();
      m->deltaPos = {100, 0};
      a = m;
    } else {
      auto* r = e->AddComponent<UIRotateAnimation>();
      r->rotateSpeed = 90;
      a = r;
    }
    a->hideUntilDelay = true;
    a->delayTime = 0.5f;
    a->animTime = 1;
    a->StartAnimation(c.reverse, false, {});
    // The move puts the element at its start inside the StartAnimation call, which for the
    // reversed run is the far end, 0 + 100.
    if (c.kind == kMove) {
      EXPECT_EQ(e->GetRectTransform()->GetAnchoredPosition(), Vec2(c.reverse ? 100 : 0, 0))
          << "the move is at its start before the delay";
    }
    // Three of the four frames of the delay; the fourth, run below, ends it.
    Seconds(0.375);
    EXPECT_EQ(e->GetTransform().GetLocalScale() == Vec3(0), c.hidden);
    Seconds(0.125);
    EXPECT_NE(e->GetTransform().GetLocalScale(), Vec3(0)) << "visible once the delay is over";
    // The scale animation drives this very value, so it need not be (2, 2, 1) here: reversed, it
    // starts from 2 + 1 = 3. The other kinds must give back what they hid.
    if (c.kind != kScale) {
      EXPECT_EQ(e->GetTransform().GetLocalScale(), Vec3(2, 2, 1));
    }
    EXPECT_TRUE(a->animating);
  }
}

TEST_F(UIAnimations, ANewStartReplacesTheRunningOneAndItsEndAction) {
  auto* scale = Element()->AddComponent<UIScaleAnimation>();
  scale->deltaScale = {1, 1, 1};
  scale->animTime = 1;
  int first = 0, second = 0;
  scale->StartAnimation(false, false, [&] { ++first; });
  Seconds(0.5);
  // Half-way through the first run the scale is 1.5. The new run begins at the initial scale
  // again, and the first end action is dropped.
  scale->StartAnimation(false, false, [&] { ++second; });
  ExpectVec3(scale->GetTransform().GetLocalScale(), {1, 1, 1}, "the second run starts over");
  // Long enough for both runs to have ended, so a first run that was still alive would be counted.
  Seconds(2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(rt->TaskCount(), 0u);
}

TEST_F(UIAnimations, StartsOnEnableOnlyOnActiveElementsAndStopsWithTheirEntity) {
  Entity* e = Element();
  e->SetActive(false);
  auto* move = e->AddComponent<UIMoveAnimation>();
  move->deltaPos = {80, 0};
  move->animTime = 1;
  int ended = 0;
  // The refused start is not kept for later either: the end action stays uncalled when the element
  // becomes active.
  move->StartAnimation(false, false, [&] { ++ended; });
  EXPECT_FALSE(move->animating) << "an inactive element does not start";

  move->animateOnEnable = true;
  // The run starts inside SetActive, before any frame, so half a second later the move is
  // half-way.
  e->SetActive(true);
  EXPECT_TRUE(move->animating);
  Seconds(0.5);
  ExpectVec2(e->GetRectTransform()->GetAnchoredPosition(), {40, 0}, "running since enabled");

  e->SetActive(false);
  Seconds(1);
  EXPECT_EQ(e->GetRectTransform()->GetAnchoredPosition(), Vec2(40, 0)) << "kept where it stood";
  EXPECT_TRUE(move->animating) << "not cleared by the deactivation";
  EXPECT_EQ(ended, 0);

  // Enabling starts a new run from the initial position; the one stopped at 40 is not taken up
  // again.
  e->SetActive(true);
  EXPECT_EQ(e->GetRectTransform()->GetAnchoredPosition(), Vec2(0, 0)) << "restarted forwards";
  Seconds(1);
  EXPECT_EQ(e->GetRectTransform()->GetAnchoredPosition(), Vec2(80, 0));
  EXPECT_FALSE(move->animating);
}

TEST_F(UIAnimations, MoveStartsFromItsInitialPositionOrWhereItStands) {
  Entity* e = Element();
  e->GetRectTransform()->SetAnchoredPosition({10, 20});
  auto* move = e->AddComponent<UIMoveAnimation>();
  RectTransform& r = *e->GetRectTransform();
  // The position was set before the component was added, which is when the move records it as the
  // initial one.
  EXPECT_EQ(move->InitPos(), Vec2(10, 20));
  EXPECT_TRUE(move->CheckInitState());
  move->deltaPos = {100, -40};
  move->animTime = 1;

  move->moveToInitPos = true;
  move->StartAnimation();
  // The start is the initial position minus the delta: 10 - 100 = -90 and 20 + 40 = 60.
  EXPECT_EQ(r.GetAnchoredPosition(), Vec2(-90, 60)) << "a run that arrives at the initial position";
  EXPECT_FALSE(move->CheckInitState());
  Seconds(1);
  EXPECT_EQ(r.GetAnchoredPosition(), Vec2(10, 20));
  EXPECT_TRUE(move->CheckInitState());

  move->moveToInitPos = false;
  r.SetAnchoredPosition({0, 0});
  // Starting from the current state, the samples go by the delta from (0, 0), but the end is still
  // the initial position plus the delta, (10, 20) + (100, -40) = (110, -20). The last frame
  // therefore jumps by the difference.
  move->StartAnimation(false, true, {});
  Seconds(0.5);
  ExpectVec2(r.GetAnchoredPosition(), {50, -20}, "from the current position, by the delta");
  Seconds(0.5);
  EXPECT_EQ(r.GetAnchoredPosition(), Vec2(110, -20)) << "the last step jumps to the end";

  r.GetTransform().SetLocalScale({3, 3, 3});
  // Init puts the element back at its recorded position and at scale 1, undoing both changes made
  // above.
  move->Init();
  EXPECT_EQ(r.GetAnchoredPosition(), Vec2(10, 20));
  EXPECT_EQ(r.GetLocalScale(), Vec3(1, 1, 1));
}

TEST_F(UIAnimations, MoveFollowsACurvePastItsEndWithoutClamping) {
  auto* move = Element()->AddComponent<UIMoveAnimation>();
  move->deltaPos = {100, 0};
  move->animTime = 1;
  move->animCurve = Curve({{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}});
  move->StartAnimation();
  // The curve is at 1.5 here, so the element stands 50 units beyond its end. StartMove of the
  // world animations holds such a curve at the destination; this move lets it through.
  Seconds(0.5);
  EXPECT_NEAR(move->GetEntity().GetRectTransform()->GetAnchoredPosition().x, 150, 1e-3f);
  Seconds(0.5);
  EXPECT_EQ(move->GetEntity().GetRectTransform()->GetAnchoredPosition(), Vec2(100, 0));
}

TEST_F(UIAnimations, TheAdditionalCurveShapesOneAxisAndTheMainCurveTheOther) {
  for (bool xAxis : {true, false}) {
    SCOPED_TRACE(xAxis ? "x axis" : "y axis");
    auto* move = Element()->AddComponent<UIMoveAnimation>();
    RectTransform& r = *move->GetEntity().GetRectTransform();
    move->deltaPos = {100, 100};
    move->animTime = 1;
    move->delayTime = 0.25f;
    move->hideUntilDelay = true;
    // Away from the initial position (0, 0), to tell the two apart: the element waits here during
    // the delay, but the run then starts from the initial position. Half-way it is at 25, not at
    // 25 - 7.
    r.SetAnchoredPosition({-7, -7});
    int ended = 0;
    // This start ignores hideUntilDelay and, unlike StartAnimation, leaves the element where it
    // stands until the delay is over.
    move->StartAnimationWithAdditionalCurve(xAxis, EaseIn(), [&] { ++ended; });
    EXPECT_EQ(r.GetAnchoredPosition(), Vec2(-7, -7)) << "not placed before the delay";
    EXPECT_EQ(r.GetLocalScale(), Vec3(1)) << "never hidden";
    Seconds(0.25 + 0.5);
    // Half-way: the shaped axis at 0.25 of its way, the other at 0.5.
    ExpectVec2(r.GetAnchoredPosition(), xAxis ? Vec2(25, 50) : Vec2(50, 25), "half-way");
    Seconds(0.5);
    EXPECT_EQ(r.GetAnchoredPosition(), Vec2(100, 100));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(move->animating);
  }
}

TEST_F(UIAnimations, SetMoveDirectionChoosesTheSignOfTheHorizontalDelta) {
  auto* move = Element()->AddComponent<UIMoveAnimation>();
  const struct {
    Vec2 delta;
    bool toRight;
    Vec2 expected;
  } cases[] = {{{-50, 10}, false, {-50, 10}},
               {{-50, 10}, true, {50, 10}},
               {{50, -10}, false, {-50, -10}},
               {{50, -10}, true, {50, -10}}};
  // The sign is set from the direction, not flipped: a delta that already points the right way
  // stays as it is, and the vertical part is not touched.
  for (const auto& c : cases) {
    move->deltaPos = c.delta;
    move->SetMoveDirection(c.toRight);
    EXPECT_EQ(move->deltaPos, c.expected);
  }
}

TEST_F(UIAnimations, RotateSpinsForEverOrEndsAtSpeedTimesTime) {
  Frames(1);  // so the first step, in the starting frame, sees a frame length
  Entity* spinner = Element("Spinner");
  auto* spin = spinner->AddComponent<UIRotateAnimation>();
  spin->rotateSpeed = 90;
  spin->useRealTime = false;
  EXPECT_TRUE(spin->CheckInitState());
  int spinEnded = 0;
  // The spin is set to game time and the game stands still, yet it has to turn all the same.
  SetTimeScale(0);
  spin->StartAnimation(false, false, [&] { ++spinEnded; });
  // One step in the StartAnimation call and three frames: 4 * 90 / 8 = 45 degrees.
  Frames(3);
  EXPECT_NEAR(spinner->GetTransform().GetLocalEulerAngles().z, 45, 1e-3f)
      << "the turn follows real time even while game time stands still";
  EXPECT_FALSE(spin->CheckInitState());
  SetTimeScale(1);
  Seconds(20);
  EXPECT_EQ(spinEnded, 0);
  EXPECT_TRUE(spin->animating);

  Entity* turner = Element("Turner");
  // Set before the component is added, so 30 is the initial angle that a run not started from the
  // current state goes back to.
  turner->GetTransform().SetLocalEulerAngles({0, 0, 30});
  auto* turn = turner->AddComponent<UIRotateAnimation>();
  turn->rotateSpeed = 90;
  turn->animTime = 2;
  int turnEnded = 0;
  turn->StartAnimation(false, false, [&] { ++turnEnded; });
  // Nine steps of 11.25 degrees by now, one in the starting call and eight in the frames, on top
  // of the initial 30.
  Seconds(1);
  EXPECT_NEAR(turner->GetTransform().GetLocalEulerAngles().z, 30 + 9 * 11.25f, 1e-3f);
  // The end is 90 * 2 = 180, although the steps were added to 30, so the last frame jumps back
  // instead of arriving near 210.
  Seconds(1);
  EXPECT_NEAR(turner->GetTransform().GetLocalEulerAngles().z, 180, 1e-4f)
      << "speed times time, without the start angle";
  EXPECT_EQ(turnEnded, 1);
  EXPECT_FALSE(turn->animating);

  turner->GetTransform().SetLocalEulerAngles({0, 0, 100});
  turn->StartAnimation(false, true, {});
  // The first step is taken inside the call, so 11.25 degrees are already added with no frame run.
  EXPECT_NEAR(turner->GetTransform().GetLocalEulerAngles().z, 100 + 11.25f, 1e-3f)
      << "from the current angle";
  turn->StartAnimation(false, false, {});
  EXPECT_NEAR(turner->GetTransform().GetLocalEulerAngles().z, 30 + 11.25f, 1e-3f)
      << "from the angle it had when created";
}

// Holds the canvas group of the element made last: each MakeFade points group at a new one, and
// Alphas reads from that.
class UIFade : public AnimationTest {
 protected:
  UIFadeAnimation* MakeFade() {
    Entity* e = Element();
    group = e->AddComponent<CanvasGroup>();
    // A value other than 1, so that the check below can see that adding the fade resets the alpha.
    group->SetAlpha(0.3f);
    auto* fade = e->AddComponent<UIFadeAnimation>();
    EXPECT_EQ(group->GetAlpha(), 1) << "made opaque when created";
    // A leg of 0.5 s takes four frames, so a full fade moves the alpha by 0.25 a frame.
    fade->animTime = 0.5f;
    return fade;
  }
  // The alpha at the start and after each of `frames` frames.
  std::vector<float> Alphas(int frames) {
    // The value before the first frame comes first, so the result holds one more entry than
    // frames.
    std::vector<float> out{group->GetAlpha()};
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      out.push_back(group->GetAlpha());
    }
    return out;
  }
  CanvasGroup* group = nullptr;
};

TEST_F(UIFade, RepeatsCountOnlyTheLegsThatArriveAtTheEndAlpha) {
  auto* fade = MakeFade();
  // Two arrivals at the end alpha 0 need three legs, since the leg back up to 1 does not count.
  fade->repeatNum = 2;
  int ended = 0;
  SetTimeScale(0);  // real time by default
  fade->StartAnimation(false, false, [&] { ++ended; });
  // Out, in, out: the time past each leg's end carries into the next leg.
  const std::vector<float> expected = {1, .75f, .5f, .25f, 0, 0, .5f, .75f, 1, 1, .5f, .25f, 0, 0};
  // The fifth frame still shows the 0 of the finished leg, but its 1/8 s belongs to the next one.
  // The sixth frame is therefore already 0.25 s into that leg and shows 0.5, with no 0.25 in
  // between.
  EXPECT_THAT(Alphas(13), Pointwise(FloatNear(), expected));
  EXPECT_EQ(ended, 1);
  // After its end a fade has no task left but still reports animating, so the flag cannot be used
  // to wait for it.
  EXPECT_TRUE(fade->animating) << "the fade never clears it";
  EXPECT_EQ(rt->TaskCount(), 0u);

  fade->repeatNum = 1;
  fade->StartAnimation(false, false, [&] { ++ended; });
  EXPECT_THAT(Alphas(5), Pointwise(FloatNear(), std::vector<float>{1, .75f, .5f, .25f, 0, 0}));
  EXPECT_EQ(ended, 2);
}

// fadeOutValue is the alpha at the visible end of the fade, the other end being 0.
// startFromTransparent and reverse each swap the two ends, so setting both gives the same fade as
// setting neither.
TEST_F(UIFade, StartAndEndAlphasFollowTheDirectionSettings) {
  const struct {
    bool startFromTransparent, reverse;
    float from, to;
  } cases[] = {
      {false, false, .8f, 0}, {true, false, 0, .8f}, {false, true, 0, .8f}, {true, true, .8f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "transparent " << c.startFromTransparent << ", reverse " << c.reverse);
    auto* fade = MakeFade();
    fade->fadeOutValue = 0.8f;
    fade->startFromTransparent = c.startFromTransparent;
    fade->repeatNum = 1;
    fade->StartAnimation(c.reverse, false, {});
    const std::vector<float> alphas = Alphas(5);
    EXPECT_NEAR(alphas.front(), c.from, 1e-6f);
    // Two of the four frames of a leg: the middle between the two ends, 0.4.
    EXPECT_NEAR(alphas[2], (c.from + c.to) / 2, 1e-6f);
    EXPECT_NEAR(alphas.back(), c.to, 1e-6f);
  }
}

TEST_F(UIFade, RepeatZeroFadesForEverAndTheCurrentAlphaHoldsOnlyDuringTheDelay) {
  auto* fade = MakeFade();
  fade->delayTime = 0.25f;
  // Set after MakeFade, because adding the fade has just made the group opaque.
  group->SetAlpha(0.6f);
  int ended = 0;
  fade->StartAnimation(false, true, [&] { ++ended; });
  // The two frames of the delay start out from the 0.6 found there, but the second already shows
  // 1: the fade itself begins at its full start alpha, not at the current one.
  EXPECT_THAT(Alphas(3), Pointwise(FloatNear(), std::vector<float>{.6f, .6f, 1, .75f}));
  Seconds(30);
  EXPECT_EQ(ended, 0);
  // The single task of the endless fade is still there after 30 s.
  EXPECT_EQ(rt->TaskCount(), 1u);
}

TEST_F(UIFade, ALegOfNoLengthShowsItsEndAlphaAtOnce) {
  auto* fade = MakeFade();
  fade->animTime = 0;
  fade->repeatNum = 1;
  int ended = 0;
  fade->StartAnimation(false, false, [&] { ++ended; });
  // With animTime 0 the progress of a leg would be 0 divided by 0; the end alpha has to be shown
  // inside the call, before any frame.
  EXPECT_EQ(group->GetAlpha(), 0) << "a number, not 0 / 0";
  Frames(1);
  EXPECT_EQ(group->GetAlpha(), 0);
  EXPECT_EQ(ended, 1);

  // Endless legs without length must still give each frame back. Ten frames get through, and the
  // alpha in each is one of the two ends, with nothing in between.
  fade->repeatNum = 0;
  fade->StartAnimation(false, false, {});
  for (float a : Alphas(10)) EXPECT_TRUE(a == 0 || a == 1) << a;
}

TEST_F(UIAnimations, BlinkSwitchesTheGroupEveryIntervalOnRealTime) {
  Entity* e = Element();
  auto* group = e->AddComponent<CanvasGroup>();
  auto* blink = e->AddComponent<UIBlinkAnimation>();
  blink->intervalTime = 0.25f;
  SetTimeScale(0);
  blink->StartAnimation();
  std::vector<float> alphas{group->GetAlpha()};
  // An interval of 0.25 s is two frames, so each state is seen twice. The first 0 is set inside
  // the StartAnimation call.
  for (int i = 0; i < 8; ++i, alphas.push_back(group->GetAlpha())) Frames(1);
  EXPECT_THAT(alphas, ElementsAreArray({0, 0, 1, 1, 0, 0, 1, 1, 0}));
  EXPECT_FALSE(blink->CheckInitState());

  blink->startFromTransparent = false;
  blink->delayTime = 0.5f;
  blink->StartAnimation();
  EXPECT_EQ(group->GetAlpha(), 1);
  // The second start replaces the first blink and shows the group at once. The delay takes four
  // frames and the interval two, so the first switch comes in the sixth.
  Seconds(0.5 + 0.25);
  EXPECT_EQ(group->GetAlpha(), 0) << "the first switch one interval after the delay";
}

TEST_F(UIAnimations, AFadeWithoutACanvasGroupSaysSoAndDoesNothing) {
  // Must exist before the component is added, because the warning comes on creation and not when
  // the animation starts.
  LogCapture log;
  Entity* e = Element("Bare");
  auto* fade = e->AddComponent<UIFadeAnimation>();
  EXPECT_TRUE(log.Contains("UIFadeAnimation on 'Bare' has no canvas group", LogLevel::Warning));
  fade->animTime = 0.5f;
  fade->StartAnimation();
  Seconds(1);
  EXPECT_EQ(rt->TaskCount(), 0u);
}

TEST_F(UIAnimations, TheReverserPlaysAGroupBackwardsAndStopRestartsThoseThatAnimateOnEnable) {
  auto* scale = Element("Panel")->AddComponent<UIScaleAnimation>();
  scale->deltaScale = {0.5f, 0.5f, 0.5f};
  scale->animTime = 1;
  Entity* label = Element("Label");
  // Inactive while the move is set up, so that enabling it below finds animateOnEnable and the
  // delta already in place and starts the first run.
  label->SetActive(false);
  auto* move = label->AddComponent<UIMoveAnimation>();
  move->deltaPos = {100, 0};
  move->animTime = 1;
  move->animateOnEnable = true;
  label->SetActive(true);
  auto* reverser = Entity::Create("Reverser")->AddComponent<UIAnimationReverser>();
  // The empty reference in the middle must be passed over, with the move behind it still played.
  reverser->animations = {Ref<UIAnimation>(scale), Ref<UIAnimation>(), Ref<UIAnimation>(move)};

  Seconds(1);
  // Backwards from the far ends: the scale, which has not run before, jumps from 1 to 1 + 0.5, and
  // the move leaves from 100, where its own run has just ended.
  reverser->StartAnimation();
  EXPECT_EQ(scale->GetTransform().GetLocalScale(), Vec3(1.5f));
  EXPECT_EQ(label->GetRectTransform()->GetAnchoredPosition(), Vec2(100, 0));
  Seconds(0.5);
  ExpectVec3(scale->GetTransform().GetLocalScale(), Vec3(1.25f), "half-way back");
  ExpectVec2(label->GetRectTransform()->GetAnchoredPosition(), {50, 0}, "half-way back");

  // Both entities are active afterwards, but the move has started over as it does when enabled.
  // The scale does not animate on enable, so it stays at 1.25 with its flag still set, as after a
  // deactivation.
  reverser->StopAnimation();
  EXPECT_TRUE(scale->GetEntity().IsActiveSelf());
  EXPECT_TRUE(label->IsActiveSelf());
  EXPECT_EQ(label->GetRectTransform()->GetAnchoredPosition(), Vec2(0, 0))
      << "restarted forwards from its start";
  Seconds(1);
  EXPECT_EQ(label->GetRectTransform()->GetAnchoredPosition(), Vec2(100, 0));
  ExpectVec3(scale->GetTransform().GetLocalScale(), Vec3(1.25f), "ended where it stood");
  EXPECT_TRUE(scale->animating);
}

TEST_F(UIAnimations, ScaleInfoCopiesTheSettingsWithoutTouchingTheInitialScale) {
  Entity* e = Element();
  e->GetTransform().SetLocalScale({2, 2, 2});
  auto* scale = e->AddComponent<UIScaleAnimation>();
  // Filled by position, so the order of the values matters: real time, delay, duration,
  // scaleToInitScale, delta and curve, as the checks below read them back.
  UIScaleAnimationInfo info{false, 0.5f, 3, true, {1, 2, 3}, EaseIn()};
  scale->SetInfo(info);
  EXPECT_FALSE(scale->useRealTime);
  EXPECT_EQ(scale->delayTime, 0.5f);
  EXPECT_EQ(scale->animTime, 3);
  EXPECT_TRUE(scale->scaleToInitScale);
  EXPECT_EQ(scale->deltaScale, Vec3(1, 2, 3));
  EXPECT_EQ(scale->animCurve.KeyCount(), 2u);
  // The initial scale is the one recorded on creation and not part of the info, so SetInfo must
  // leave it at 2. It also starts no run.
  EXPECT_EQ(scale->initScale, Vec3(2));
  EXPECT_FALSE(scale->animating);
  const UIScaleAnimationInfo back = scale->GetInfo();
  EXPECT_EQ(back.deltaScale, Vec3(1, 2, 3));
  EXPECT_EQ(back.animTime, 3);
  EXPECT_TRUE(scale->CheckInitState());
  // A difference on z alone is enough for the element to count as away from its initial scale.
  e->GetTransform().SetLocalScale({2, 2, 2.1f});
  EXPECT_FALSE(scale->CheckInitState());
}

}  // namespace
}  // namespace engine::test
