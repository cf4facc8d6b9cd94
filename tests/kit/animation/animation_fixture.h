// A runtime on frames of 1/8 s (so times add up exactly) with the animation
// types registered, and UI elements to animate.
#pragma once

#include <gtest/gtest.h>

#include "kit/animation/register.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "support/probe.h"

namespace engine::test {

inline constexpr double kFrame = 0.125;

class AnimationTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    clock->SetFrameLength(kFrame);
    kit::RegisterAnimationComponents(rt->Types(), rt->Methods());
  }

  // A UI element of its own at the top level.
  static Entity* Element(const char* name = "Element") { return Entity::Create(name, true); }
  void Frames(int n) { rt->Run(n); }
  void Seconds(double s) { rt->Run(static_cast<int>(s / kFrame + 0.5)); }
  void SetTimeScale(float scale) { rt->GetTime().timeScale = scale; }
};

}  // namespace engine::test
