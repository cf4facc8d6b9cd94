#include "platform/core/curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(CurveTest, WithoutKeysIsZeroAndWithOneKeyIsThatValue) {
  Curve none;
  EXPECT_EQ(none.KeyCount(), 0u);
  EXPECT_EQ(none.Evaluate(-1), 0);
  EXPECT_EQ(none.Evaluate(0.5f), 0);

  Curve one;
  one.AddKey({2, 3.5f, 10, -10});
  for (float t : {-5.f, 2.f, 9.f}) EXPECT_EQ(one.Evaluate(t), 3.5f) << t;
}

TEST(CurveTest, ClampsToTheEndValuesOutsideTheKeys) {
  // Steep end tangents would overshoot if they were extrapolated.
  Curve c({{1, 10, 50, 50}, {2, 20, 50, 50}});
  EXPECT_EQ(c.Evaluate(-100), 10);
  EXPECT_EQ(c.Evaluate(1), 10);
  EXPECT_EQ(c.Evaluate(2), 20);
  EXPECT_EQ(c.Evaluate(100), 20);
  EXPECT_EQ(c.Evaluate(NAN), 10);
}

TEST(CurveTest, HermiteUsesTangentsScaledBySegmentLength) {
  // A segment two units long, so unscaled tangents would bend the line.
  struct Case {
    const char* name;
    Curve curve;
    float t, expected;
  };
  const Case cases[] = {
      {"linear, midpoint", Curve::Linear(0, 0, 2, 4), 1, 2},
      {"linear, quarter", Curve::Linear(0, 0, 2, 4), 0.5f, 1},
      {"linear, three quarters", Curve::Linear(0, 0, 2, 4), 1.5f, 3},
      {"linear, falling", Curve::Linear(1, 5, 3, 1), 2.5f, 2},
      {"ease, midpoint", Curve::EaseInOut(0, 0, 2, 4), 1, 2},
      // smoothstep: 3s^2 - 2s^3 at s = 1/4 is 5/32.
      {"ease, quarter", Curve::EaseInOut(0, 0, 2, 4), 0.5f, 4 * 5.f / 32},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;

  // Eased ends are flat.
  Curve ease = Curve::EaseInOut(0, 0, 2, 4);
  EXPECT_NEAR(ease.Evaluate(0.01f), 0, 1e-3f);
  EXPECT_NEAR(ease.Evaluate(1.99f), 4, 1e-3f);
}

TEST(CurveTest, EachSegmentUsesTheOutTangentOfItsStartAndTheInTangentOfItsEnd) {
  Curve c;
  // Added out of order; the unused tangents (0 and -5) would bend the first segment.
  c.AddKey({2, 0, 0, 0});
  c.AddKey({0, 0, 0, 1});
  c.AddKey({1, 1, 1, -5});
  ASSERT_EQ(c.KeyCount(), 3u);
  EXPECT_EQ(c.Keys()[0].time, 0);
  EXPECT_EQ(c.Keys()[1].time, 1);
  EXPECT_EQ(c.Keys()[2].time, 2);

  EXPECT_NEAR(c.Evaluate(0.25f), 0.25f, 1e-6f);  // straight: out 1, in 1
  EXPECT_EQ(c.Evaluate(1), 1);
  // Second segment from (1, 1) with out -5 to (2, 0) with in 0, at s = 1/2:
  // h00 + h10 * -5 = 0.5 - 0.625.
  EXPECT_NEAR(c.Evaluate(1.5f), -0.125f, 1e-6f);
}

}  // namespace
}  // namespace engine
