// Where a tween ends: one of 1 s on frames of 1/8 s reaches exactly its end in its
// eighth frame, and it ends in that frame (end value, end action, not animating),
// not one frame later.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "animation_fixture.h"
#include "kit/animation/ui_animation.h"

using namespace kit;

namespace engine::test {
namespace {

using TweenEnd = AnimationTest;

TEST_F(TweenEnd, ATweenThatReachesItsTimeExactlyEndsInThatFrame) {
  // start adds the component, sets it to 1 s and hands on the end action; atEnd compares exactly,
  // so a value merely close to the end does not count.
  struct Case {
    const char* name;
    std::function<UIAnimation*(Entity*, std::function<void()>)> start;
    std::function<bool(Entity*)> atEnd;
  };
  const Case cases[] = {
      {"move",
       [](Entity* e, std::function<void()> done) {
         auto* m = e->AddComponent<UIMoveAnimation>();
         m->deltaPos = {80, -40};
         m->animTime = 1;
         m->StartAnimation(false, false, std::move(done));
         return m;
       },
       [](Entity* e) { return e->GetRectTransform()->GetAnchoredPosition() == Vec2(80, -40); }},
      {"move on two curves",
       [](Entity* e, std::function<void()> done) {
         auto* m = e->AddComponent<UIMoveAnimation>();
         m->deltaPos = {80, -40};
         m->animTime = 1;
         // Both keys have flat tangents, so the x axis eases in and out while y follows the main
         // curve. The two axes differ on the way but must arrive in the same frame.
         m->StartAnimationWithAdditionalCurve(true, Curve({{0, 0, 0, 0}, {1, 1, 0, 0}}),
                                              std::move(done));
         return m;
       },
       [](Entity* e) { return e->GetRectTransform()->GetAnchoredPosition() == Vec2(80, -40); }},
      {"scale",
       [](Entity* e, std::function<void()> done) {
         auto* s = e->AddComponent<UIScaleAnimation>();
         s->deltaScale = {0.5f, 0.5f, 0};
         s->animTime = 1;
         s->StartAnimation(false, false, std::move(done));
         return s;
       },
       [](Entity* e) { return e->GetTransform().GetLocalScale() == Vec3(1.5f, 1.5f, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entity* e = Element(c.name);
    int ended = 0;
    UIAnimation* a = c.start(e, [&] { ++ended; });
    // 0.875 s: one frame before the end nothing may have finished yet, neither the flag nor the
    // action nor the value.
    Frames(7);
    EXPECT_TRUE(a->animating);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(c.atEnd(e));
    // Eighths add up to 1 without rounding, so a strict comparison of elapsed time with animTime
    // would miss this frame and end in the next.
    Frames(1);
    EXPECT_FALSE(a->animating);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(c.atEnd(e));
    // Two more frames would reveal an end action that runs twice.
    Frames(2);
    EXPECT_EQ(ended, 1);
  }
}

}  // namespace
}  // namespace engine::test
