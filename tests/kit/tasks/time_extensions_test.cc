/*
 * Tests the caches of wait objects, which give out one shared object per duration and kind, and
 * the rule that hashes and compares their float keys. The caches are static and keep their entries
 * from one test to the next, so sizes are compared with those read at the start of a test. The
 * last test runs two tasks on one shared wait, which works only if each task keeps its own
 * progress outside the wait object.
 */
#include "kit/tasks/time_extensions.h"

#include <gmock/gmock.h>

#include <limits>

#include "platform/core/log.h"
#include "support/probe.h"

using namespace kit;

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using WaitCache = RuntimeTest;

TEST(TimeExtensions, OneObjectPerDurationAndKind) {
  const WaitSeconds& half = TimeExtensions::WaitScaledSeconds(0.5f);
  EXPECT_EQ(&half, &TimeExtensions::WaitScaledSeconds(0.5f));
  EXPECT_FLOAT_EQ(half.seconds, 0.5f);
  // Scaled and real waits are different types, so their addresses can be compared only as plain
  // pointers.
  EXPECT_NE(static_cast<const void*>(&half),
            static_cast<const void*>(&TimeExtensions::WaitRealSeconds(0.5f)));
  EXPECT_EQ(&TimeExtensions::WaitRealSeconds(0.5f), &TimeExtensions::WaitRealSeconds(0.5f));
  EXPECT_NE(&half, &TimeExtensions::WaitScaledSeconds(0.51f)) << "close durations are apart";

  // The two zeros are equal but differ in their sign bit; a key taken straight from the bits would
  // give them two objects.
  const WaitSeconds& zero = TimeExtensions::WaitScaledSeconds(0.0f);
  EXPECT_EQ(&zero, &TimeExtensions::WaitScaledSeconds(-0.0f));
  EXPECT_EQ(&TimeExtensions::WaitEndOfFrame(), &TimeExtensions::WaitEndOfFrame());
  EXPECT_EQ(&TimeExtensions::WaitPhysicsStep(), &TimeExtensions::WaitPhysicsStep());
}

TEST(TimeExtensions, KeyRuleHashesZeroAsZeroAndOtherKeysByTheirBits) {
  // One object serves as both halves of a hash container's rule: called with one float it hashes,
  // with two it compares.
  FloatComparer rule;
  EXPECT_EQ(rule(0.0f), 0u);
  EXPECT_EQ(rule(-0.0f), 0u);
  EXPECT_EQ(rule(1.0f), 0x3f800000u);
  // The sign bit makes the 32-bit pattern negative, and widening extends it: with a 64-bit size_t
  // the hash is 0xffffffffc0000000.
  EXPECT_EQ(rule(-2.0f), static_cast<size_t>(static_cast<int64_t>(int32_t(0xc0000000))));
  // Keys that compare equal must hash alike, which is why both zeros hash to 0 above.
  EXPECT_TRUE(rule(0.0f, -0.0f));
  EXPECT_FALSE(rule(0.5f, 0.51f));
}

TEST(TimeExtensions, NonFiniteDurationsAreNotCached) {
  LogCapture log;
  // NaN is not equal to itself, so a stored entry could not be found again and each call would add
  // another.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const size_t scaled = TimeExtensions::timeInterval().size();
  const size_t real = TimeExtensions::realTimeInterval().size();
  // Five passes with two NaN calls each give the ten errors expected below; the infinite durations
  // add none.
  for (int i = 0; i < 5; ++i) {
    TimeExtensions::WaitScaledSeconds(nan);
    TimeExtensions::WaitRealSeconds(nan);
    TimeExtensions::WaitScaledSeconds(inf);
    TimeExtensions::WaitRealSeconds(-inf);
  }
  EXPECT_EQ(TimeExtensions::timeInterval().size(), scaled);
  EXPECT_EQ(TimeExtensions::realTimeInterval().size(), real);
  EXPECT_EQ(log.Count(LogLevel::Error), 10u) << "each NaN wait is named";
  EXPECT_TRUE(log.Contains("NaN", LogLevel::Error));
  // Left out of the cache, an infinite wait still comes back with its own duration and sign.
  EXPECT_EQ(TimeExtensions::WaitScaledSeconds(inf).seconds, inf);
  EXPECT_EQ(TimeExtensions::WaitRealSeconds(-inf).seconds, -inf);
  // Needs a duration not asked for earlier in the process, or the cache would not grow by one.
  TimeExtensions::WaitScaledSeconds(12.25f);
  EXPECT_EQ(TimeExtensions::timeInterval().size(), scaled + 1) << "finite ones are";
}

TEST_F(WaitCache, TasksSharingAWaitEachWaitTheirOwnDuration) {
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  // The lambda captures nothing and takes the name by value, so the routine owns all that it uses
  // after a wait.
  auto task = [](std::string name) -> Routine {
    co_await TimeExtensions::WaitScaledSeconds(0.3f);
    Journal().push_back(name);
    co_await TimeExtensions::WaitEndOfFrame();
    Journal().push_back(name + " end of frame");
  };
  host->StartTask(task("first"));
  rt->Run(2);
  host->StartTask(task("second"));
  // Frame 3 ends the first task's 0.3 s and, in the same frame, its end-of-frame wait. The second
  // started at 0.2 s and is due at 0.5 s, two frames on.
  rt->Run(1);
  EXPECT_THAT(Take(), ElementsAre("first", "first end of frame"));
  rt->Run(2);
  EXPECT_THAT(Take(), ElementsAre("second", "second end of frame"));
}

}  // namespace
}  // namespace engine::test
