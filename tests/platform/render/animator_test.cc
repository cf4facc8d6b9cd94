/*
 * Plays keyframe states on small entity trees and checks the values they leave in transforms,
 * active flags and component fields. A state holds tracks, each naming a target by its path below
 * the animator's entity and a curve per channel; stepping the runtime advances the state's time
 * and writes the sampled values. The first step after a state starts samples time 0, so n steps of
 * 0.1 s show the pose at (n - 1) * 0.1 s, which is where the expected numbers come from.
 */
#include <gmock/gmock.h>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/animator.h"
#include "platform/render/night_vision.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

using RenderAnimator = RenderTest;

// Leaves the channel curves empty; the caller fills in those the track should drive, and the
// others keep the target's own value.
AnimationTrack Track(std::string path, AnimatedProperty property) {
  AnimationTrack t;
  t.path = std::move(path);
  t.property = property;
  return t;
}

// A gun with a bolt that slides back 1 unit over 1 s in "Reroad", then rests in "Idle".
struct Gun {
  Entity* root;
  Entity* bolt;
  Animator* animator;
};

Gun MakeGun() {
  Gun g;
  g.root = Entity::Create("Gun");
  // Kept inactive while it is built, so that the states and the default state's name are in place
  // when activation starts the animator.
  g.root->SetActive(false);
  g.bolt = Entity::Create("Bolt", &Entity::Create("Body", &g.root->GetTransform())->GetTransform());
  g.animator = g.root->AddComponent<Animator>();
  AnimatorState idle;
  idle.name = "Idle";
  idle.loop = true;
  AnimatorState reroad;
  reroad.name = "Reroad";
  reroad.next = "Idle";
  // The path starts below the animator's entity, so "Gun" is not part of it.
  AnimationTrack slide = Track("Body/Bolt", AnimatedProperty::LocalPosition);
  slide.z = Curve::Linear(0, 0, 1, -1);
  AnimationTrack turn = Track("Body/Bolt", AnimatedProperty::LocalEuler);
  turn.x = Curve::Linear(0, 0, 1, 80);
  reroad.tracks = {slide, turn};
  g.animator->AddState(idle);
  g.animator->AddState(reroad);
  g.animator->SetDefaultState("Idle");
  g.root->SetActive(true);
  return g;
}

TEST_F(RenderAnimator, PlayMovesTheChildAlongItsKeysThenGoesOn) {
  Gun g = MakeGun();
  // The x and y values must survive because the slide has no keys for them, while the 7 in z must
  // be overwritten.
  g.bolt->GetTransform().SetLocalPosition({0.5f, 2, 7});
  g.bolt->GetTransform().SetLocalEulerAngles({0, 90, 0});
  EXPECT_EQ(g.animator->GetCurrentStateName(), "Idle");
  ASSERT_TRUE(g.animator->Play("Reroad"));
  EXPECT_TRUE(g.animator->IsPlaying("Reroad"));
  rt->Step();  // the first pose is the one at time 0
  Vec3 p = g.bolt->GetTransform().GetLocalPosition();
  EXPECT_FLOAT_EQ(p.z, 0);
  EXPECT_FLOAT_EQ(p.x, 0.5f);  // channels without keys are left alone
  rt->Run(4);
  // Five steps since Play make 0.4 s: the bolt is at -0.4 and the turn at 0.4 * 80 = 32 degrees.
  EXPECT_NEAR(g.bolt->GetTransform().GetLocalPosition().z, -0.4f, 1e-5f);
  Vec3 e = g.bolt->GetTransform().GetLocalEulerAngles();
  EXPECT_NEAR(e.x, 32, 1e-3f);
  EXPECT_NEAR(e.y, 90, 1e-3f);
  rt->Run(6);
  // Time has reached 1 s, so the state has handed over to Idle. Idle has no tracks, so the bolt
  // keeps the last pose.
  EXPECT_NEAR(g.bolt->GetTransform().GetLocalPosition().z, -1, 1e-5f);
  EXPECT_FALSE(g.animator->IsPlaying("Reroad"));
  EXPECT_EQ(g.animator->GetCurrentStateName(), "Idle");
  // Playing again starts over from time 0.
  g.animator->Play("Reroad");
  rt->Run(2);
  EXPECT_NEAR(g.bolt->GetTransform().GetLocalPosition().z, -0.1f, 1e-5f);
}

TEST_F(RenderAnimator, GameTimeScalesItAndUnscaledModeIgnoresTheScale) {
  for (auto mode : {AnimatorUpdateMode::Normal, AnimatorUpdateMode::UnscaledTime}) {
    Gun g = MakeGun();
    g.animator->SetUpdateMode(mode);
    rt->GetTime().timeScale = 0.5f;
    g.animator->Play("Reroad");
    rt->Run(5);
    // Five steps reach 0.4 s unscaled, and half of that when the 0.5 scale applies.
    float expected = mode == AnimatorUpdateMode::Normal ? -0.2f : -0.4f;
    EXPECT_NEAR(g.bolt->GetTransform().GetLocalPosition().z, expected, 1e-5f);
    // Undone before the next round, which builds another gun in the same runtime.
    rt->GetTime().timeScale = 1;
    rt->Destroy(g.root);
    rt->Step();
  }
}

TEST_F(RenderAnimator, LoopingStateWrapsAndOneShotHoldsItsLastPose) {
  Gun g = MakeGun();
  AnimatorState spin;
  spin.name = "Spin";
  spin.loop = true;
  AnimationTrack slide = Track("Body/Bolt", AnimatedProperty::LocalPosition);
  // The last key at 0.5 s sets the length of a round, so 0.2 s into one gives y = 0.2 / 0.5 = 0.4.
  slide.y = Curve::Linear(0, 0, 0.5f, 1);
  spin.tracks = {slide};
  g.animator->AddState(spin);
  g.animator->Play("Spin");
  rt->Run(8);  // 0.7 s: 0.2 s into the second round
  EXPECT_NEAR(g.bolt->GetTransform().GetLocalPosition().y, 0.4f, 1e-4f);
  EXPECT_TRUE(g.animator->IsPlaying("Spin"));

  AnimatorState once = spin;
  once.name = "Once";
  once.loop = false;
  g.animator->AddState(once);
  g.animator->Play("Once");
  rt->Run(10);
  EXPECT_FLOAT_EQ(g.bolt->GetTransform().GetLocalPosition().y, 1);
  // With no next state it stays current after its end, although it no longer counts as playing.
  EXPECT_EQ(g.animator->GetCurrentStateName(), "Once");
  EXPECT_FALSE(g.animator->IsPlaying());
}

TEST_F(RenderAnimator, ActiveAndFieldTracksSwitchAndSetValues) {
  Entity* root = Entity::Create("Fade");
  Entity* flash = Entity::Create("Flash", &root->GetTransform());
  flash->SetActive(false);
  auto* effect = root->AddComponent<NightVisionEffect>();
  auto* animator = root->AddComponent<Animator>();
  AnimatorState show;
  show.name = "Show";
  AnimationTrack on = Track("Flash", AnimatedProperty::Active);
  // Switches on at 0 and off at 0.3 s; the second check, at 0.4 s, is past the off key.
  on.x = Curve({{0, 1}, {0.3f, 0}});
  AnimationTrack brightness = Track("", AnimatedProperty::Field);
  brightness.component = "NightVisionEffect";
  brightness.field = "brightness";
  brightness.x = Curve::Linear(0, 0, 1, 10);
  AnimationTrack tint = Track("", AnimatedProperty::Field);
  tint.component = "NightVisionEffect";
  tint.field = "tint";
  tint.w = Curve::Linear(0, 1, 1, 0);  // alpha only
  show.tracks = {on, brightness, tint};
  animator->AddState(show);
  animator->SetDefaultState("Show");
  // The entity was active while the states were added, so it is switched off and on to enter the
  // default state.
  root->SetActive(false);
  root->SetActive(true);  // re-activation starts the default state again
  rt->Step();
  EXPECT_TRUE(flash->IsActiveSelf());
  rt->Run(4);
  EXPECT_FALSE(flash->IsActiveSelf());
  EXPECT_NEAR(effect->GetBrightness(), 4, 1e-4f);
  EXPECT_NEAR(effect->GetTint().a, 0.6f, 1e-4f);
  // Green has no curve, so it still shows the effect's own value although the same track drives
  // alpha.
  EXPECT_FLOAT_EQ(effect->GetTint().g, 0.95f);
}

TEST_F(RenderAnimator, UnknownStateIsRefusedWithALogLine) {
  Gun g = MakeGun();
  LogCapture log;
  // One letter away from the "Reroad" that exists: names must match exactly, and a refused call
  // leaves the current state alone.
  EXPECT_FALSE(g.animator->Play("Reload"));
  EXPECT_TRUE(log.Contains("Reload", LogLevel::Warning));
  EXPECT_EQ(g.animator->GetCurrentStateName(), "Idle");
}

}  // namespace
}  // namespace engine::test
