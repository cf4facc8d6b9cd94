/*
 * Loads a small UI panel from JSON text, instantiates it and reads the components of the copy
 * back, so a type or field name that the loader does not know shows up as a failed check. Field
 * values are compared before any frame runs. The test then looks at the reverser's references,
 * lets a second pass so that the label's own move finishes, and fires the button's click, which
 * has to reach the reverser through the method named in the content. The label's position shows
 * that the group ran backwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animation_fixture.h"
#include "kit/animation/simple_animation.h"
#include "kit/animation/ui_animation.h"
#include "kit/animation/ui_button_animation.h"
#include "kit/animation/ui_number_animation.h"
#include "platform/scene/content.h"
#include "platform/ui/button.h"

using namespace kit;

namespace engine::test {
namespace {

using AnimationContent = AnimationTest;

// Every animation type by its name, its fields by theirs, and a button whose
// click plays a group backwards through a content-bound method.
constexpr const char* kPanel = R"({"name": "Panel", "rect": {"size": [200, 100]},
  "components": [
    {"type": "CanvasGroup"},
    {"type": "UIFadeAnimation", "animTime": 0.5, "fadeOutValue": 0.5, "repeatNum": 1,
     "startFromTransparent": true, "useRealTime": false, "delayTime": 0.25},
    {"type": "UIScaleAnimation", "animTime": 1, "deltaScale": [0.5, 0.5, 0], "scaleToInitScale": true,
     "animCurve": {"keys": [[0, 0, 0, 0], [1, 1, 2, 2]]}, "hideUntilDelay": true},
    {"type": "UIBlinkAnimation", "intervalTime": 0.25, "startFromTransparent": false}
  ],
  "children": [
    {"name": "Label", "rect": {}, "components": [
      {"type": "Text"},
      {"type": "UINumberAnimation", "animTime": 0.5, "delayTime": 0.125, "useRealTime": false},
      {"type": "UIMoveAnimation", "animTime": 1, "deltaPos": [-50, 10], "moveToInitPos": true,
       "animateOnEnable": true},
      {"type": "UIRotateAnimation", "rotateSpeed": 90}
    ]},
    {"name": "Close", "rect": {}, "components": [
      {"type": "Image"},
      {"type": "Button", "onClick": [
        {"target": {"ref": "Panel/Reverser"}, "method": "UIAnimationReverser.StartAnimation"}]},
      {"type": "UIButtonAnimation", "decreaseScale": 0.1, "playReactionOnDown": false,
       "playSound": false, "playVibrate": false, "decreaseShadow": false,
       "clickedShadowDist": [1, -1]}
    ]},
    {"name": "Reverser", "components": [
      {"type": "UIAnimationReverser", "animations": [
        {"ref": "Panel"}, null, {"ref": "Panel/Label"}]}
    ]},
    {"name": "Wheel", "components": [
      {"type": "SimpleRotateAnimation", "AnimateOnEnable": true, "RotateSpeeds": [0, 0, 90],
       "AnimTime": 2, "DelayTime": 0.5, "UseRealTime": true, "HideUntilDelay": true},
      {"type": "SimpleMoveAnimation", "DeltaPos": [0, 1, 0], "MoveToInitPos": true,
       "AnimCurve": [[0, 0, 1, 1], [1, 1, 1, 1]]},
      {"type": "SimpleScaleAnimation", "DeltaScale": [1, 1, 1], "ScaleToInitScale": true}
    ]}
  ]})";

TEST_F(AnimationContent, EveryTypeAndFieldLoadsByNameAndClickingPlaysTheGroupBackwards) {
  // The loaded tree stays in roots; the checks run on the copy that Instantiate makes, where
  // animations set to animate on enable have already started.
  std::vector<std::shared_ptr<Entity>> roots;
  ASSERT_TRUE(LoadContentText(*rt, kPanel, "panel.json", nullptr, roots));
  Entity* panel = rt->Instantiate(*roots[0]);
  ASSERT_TRUE(panel);

  auto* fade = panel->GetComponent<UIFadeAnimation>();
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->fadeOutValue, 0.5f);
  EXPECT_EQ(fade->repeatNum, 1);
  EXPECT_TRUE(fade->startFromTransparent);
  EXPECT_FALSE(fade->useRealTime);
  EXPECT_EQ(fade->delayTime, 0.25f);
  auto* scale = panel->GetComponent<UIScaleAnimation>();
  ASSERT_TRUE(scale);
  EXPECT_EQ(scale->deltaScale, Vec3(0.5f, 0.5f, 0));
  EXPECT_TRUE(scale->scaleToInitScale);
  EXPECT_TRUE(scale->hideUntilDelay);
  EXPECT_EQ(scale->animCurve.KeyCount(), 2u);
  EXPECT_EQ(panel->GetComponent<UIBlinkAnimation>()->intervalTime, 0.25f);

  Entity* label = &panel->GetTransform().Find("Label")->GetEntity();
  auto* number = label->GetComponent<UINumberAnimation>();
  ASSERT_TRUE(number);
  EXPECT_EQ(number->animTime, 0.5f);
  EXPECT_EQ(number->delayTime, 0.125f);
  EXPECT_FALSE(number->useRealTime);
  auto* move = label->GetComponent<UIMoveAnimation>();
  ASSERT_TRUE(move);
  // With moveToInitPos a run goes from the initial position minus the delta to the initial
  // position: from (0, 0) - (-50, 10) = (50, -10) to (0, 0). The position checks at the end of the
  // test rest on this.
  EXPECT_EQ(move->deltaPos, Vec2(-50, 10));
  EXPECT_TRUE(move->moveToInitPos);
  EXPECT_TRUE(move->animating) << "started when the copy was enabled";
  EXPECT_EQ(label->GetComponent<UIRotateAnimation>()->rotateSpeed, 90);

  Entity& close = panel->GetTransform().Find("Close")->GetEntity();
  auto* press = close.GetComponent<UIButtonAnimation>();
  ASSERT_TRUE(press);
  EXPECT_EQ(press->decreaseScale, 0.1f);
  EXPECT_FALSE(press->playReactionOnDown);
  EXPECT_FALSE(press->playSound);
  EXPECT_FALSE(press->playVibrate);
  EXPECT_FALSE(press->decreaseShadow);
  EXPECT_EQ(press->clickedShadowDist, Vec2(1, -1));

  Entity& wheel = panel->GetTransform().Find("Wheel")->GetEntity();
  auto* spin = wheel.GetComponent<SimpleRotateAnimation>();
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->RotateSpeeds, Vec3(0, 0, 90));
  EXPECT_EQ(spin->AnimTime, 2);
  EXPECT_EQ(spin->DelayTime, 0.5f);
  EXPECT_TRUE(spin->UseRealTime);
  EXPECT_TRUE(spin->HideUntilDelay);
  // Of the wheel's three animations only the spin sets AnimateOnEnable; its 0.5 s delay together
  // with HideUntilDelay puts the wheel's scale at 0 before the first frame.
  EXPECT_TRUE(spin->Animating());
  EXPECT_EQ(wheel.GetTransform().GetLocalScale(), Vec3(0)) << "hidden until its delay is over";
  auto* slide = wheel.GetComponent<SimpleMoveAnimation>();
  EXPECT_EQ(slide->DeltaPos, Vec3(0, 1, 0));
  EXPECT_TRUE(slide->MoveToInitPos);
  // This curve is written as a bare array of keys, the panel's scale curve as an object holding a
  // keys array; both forms have to load.
  EXPECT_EQ(slide->AnimCurve.KeyCount(), 2u);
  auto* grow = wheel.GetComponent<SimpleScaleAnimation>();
  EXPECT_EQ(grow->DeltaScale, Vec3(1));
  EXPECT_TRUE(grow->ScaleToInitScale);

  // The reverser's list, empty entry and all, points into the copy.
  auto* reverser =
      panel->GetTransform().Find("Reverser")->GetEntity().GetComponent<UIAnimationReverser>();
  ASSERT_EQ(reverser->animations.size(), 3u);
  // The content names an entity, not a component. Panel carries a fade, a scale and a blink, and
  // the entry has to resolve to the fade, which is listed first.
  EXPECT_EQ(reverser->animations[0].Get(), static_cast<UIAnimation*>(fade));
  EXPECT_FALSE(reverser->animations[1]);
  EXPECT_EQ(reverser->animations[2].Get(), static_cast<UIAnimation*>(move));

  // Eight frames, exactly the length of the label's 1 s move, so the click below finds it at rest
  // at its end.
  Seconds(1);
  EXPECT_FALSE(move->animating);
  // Invoked directly, without a pointer press. The move stands after the empty entry in the list,
  // so its start also shows that the empty entry does not cut the group short.
  close.GetComponent<Button>()->onClick.Invoke();
  EXPECT_TRUE(fade->animating);
  EXPECT_TRUE(move->animating);
  EXPECT_EQ(label->GetRectTransform()->GetAnchoredPosition(), Vec2(0, 0)) << "back from the end";
  Seconds(1);
  // A reversed run ends where the forward one began.
  EXPECT_EQ(label->GetRectTransform()->GetAnchoredPosition(), Vec2(50, -10));
}

}  // namespace
}  // namespace engine::test
