#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <set>
#include <vector>

#include <glm/geometric.hpp>

namespace engine {
namespace {

TEST(RandomTest, IntRangeHitsEveryValueFromEitherEndAndNothingElse) {
  struct Case {
    int a, b;
  };
  for (Case c : {Case{0, 1}, Case{3, -2}, Case{-7, -7}, Case{10, 14}}) {
    Random random(99);
    const int lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = random.Range(c.a, c.b);
      ASSERT_GE(v, lo) << c.a << ".." << c.b;
      ASSERT_LE(v, hi) << c.a << ".." << c.b;
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(hi - lo + 1)) << c.a << ".." << c.b;
  }
  // The widest range must not overflow into a fixed value.
  Random random(5);
  std::set<int> wide;
  for (int i = 0; i < 100; ++i) wide.insert(random.Range(INT_MIN, INT_MAX));
  EXPECT_GT(wide.size(), 90u);
}

TEST(RandomTest, FloatRangeStaysInsideEitherOrder) {
  Random random(7);
  for (int i = 0; i < 10000; ++i) {
    float v = random.Range(2.f, -1.f);
    ASSERT_GE(v, -1.f);
    ASSERT_LE(v, 2.f);
    float w = random.Range(-FLT_MAX, FLT_MAX);
    ASSERT_GE(w, -FLT_MAX);
    ASSERT_LE(w, FLT_MAX);
  }
  EXPECT_EQ(random.Range(3.5f, 3.5f), 3.5f);
}

TEST(RandomTest, ValueReachesBothEnds) {
  // Each end has a chance of 1 in 2^24 per draw; this seed meets both within 1.2 million.
  Random random(350);
  bool zero = false, one = false;
  for (int i = 0; i < (1 << 21) && !(zero && one); ++i) {
    float v = random.Value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    zero |= v == 0.f;
    one |= v == 1.f;
  }
  EXPECT_TRUE(zero);
  EXPECT_TRUE(one);
}

TEST(RandomTest, SameSeedRepeatsTheSequence) {
  auto draw = [](Random& r) {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(static_cast<float>(r.Range(0, 1000)));
      out.push_back(r.Range(-5.f, 5.f));
      out.push_back(r.InsideUnitSphere().y);
    }
    return out;
  };
  Random::Shared().Seed(42);
  auto first = draw(Random::Shared());
  Random::Shared().Seed(42);
  EXPECT_EQ(draw(Random::Shared()), first);
  Random other(43);
  EXPECT_NE(draw(other), first);

  // Pinned, so a change to the mapping (which would change every seeded run) is noticed.
  Random pinned(12345);
  std::vector<int> values;
  for (int i = 0; i < 6; ++i) values.push_back(pinned.Range(0, 99));
  EXPECT_EQ(values, (std::vector<int>{46, 21, 85, 54, 96, 45}));
}

TEST(RandomTest, PointsFillTheUnitBallAndDiscUniformly) {
  Random random(3);
  constexpr int kDraws = 20000;
  int sphereNearCentre = 0, circleNearCentre = 0;
  for (int i = 0; i < kDraws; ++i) {
    glm::vec3 p = random.InsideUnitSphere();
    ASSERT_LE(glm::dot(p, p), 1.f);
    sphereNearCentre += glm::length(p) < 0.5f;
    glm::vec2 q = random.InsideUnitCircle();
    ASSERT_LE(glm::dot(q, q), 1.f);
    circleNearCentre += glm::length(q) < 0.5f;
  }
  // Uniform in volume: a radius of one half holds 1/8 of the ball and 1/4 of the disc.
  EXPECT_NEAR(sphereNearCentre / double(kDraws), 0.125, 0.015);
  EXPECT_NEAR(circleNearCentre / double(kDraws), 0.25, 0.015);
}

}  // namespace
}  // namespace engine
