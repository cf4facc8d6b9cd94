/*
 * Checks a counter that moves the number in a text from one value to another, frame by frame.
 * Tests set a starting number with Init or keep the initial 0, start the count with StartAnimation
 * and let frames or seconds pass. The number and the text are checked separately, because on an
 * inactive element the two can differ. Timing fields are set before the StartAnimation call they
 * are meant for.
 */
#include "kit/animation/ui_number_animation.h"

#include <gmock/gmock.h>

#include <climits>
#include <string>
#include <vector>

#include "animation_fixture.h"
#include "platform/ui/text.h"

using namespace kit;

namespace engine::test {
namespace {

using ::testing::ElementsAreArray;

class NumberCount : public AnimationTest {
 protected:
  // The text field follows the newest counter, so each case in a loop checks its own text.
  UINumberAnimation* MakeCounter() {
    Entity* e = Element("Gold");
    text = e->AddComponent<Text>();
    return e->AddComponent<UINumberAnimation>();
  }
  // The number shown at the start and after each frame, until it has stopped for
  // two frames (at most 200).
  std::vector<int> Shown(UINumberAnimation& counter) {
    std::vector<int> out{counter.Number()};
    // Two unchanged frames in a row end the list, so a slow count that held one number that long
    // would be cut short; the spans used here change on each frame.
    int still = 0;
    for (int i = 0; i < 200 && still < 2; ++i) {
      Frames(1);
      still = counter.Number() == out.back() ? still + 1 : 0;
      out.push_back(counter.Number());
    }
    return out;
  }
  Text* text = nullptr;
};

TEST_F(NumberCount, CountsUpAndDownTruncatingTowardsZeroAndEndsExactly) {
  struct Case {
    int from, to;
    float animTime;
    std::vector<int> shown;
  };
  const Case cases[] = {
      // Steps of 1/8 of 1 s over 0..100.
      {0, 100, 1, {0, 12, 25, 37, 50, 62, 75, 87, 100, 100, 100}},
      // 10 - 13 t: 8.375 -> 8, ..., 0.25 -> 0, -1.375 -> -1.
      {10, -3, 1, {10, 8, 6, 5, 3, 1, 0, -1, -3, -3, -3}},
      {5, 5, 1, {5, 5, 5}},
      // The default 0.2 s: two steps before the end.
      {0, 100, 0.2f, {0, 62, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    auto* counter = MakeCounter();
    EXPECT_EQ(counter->animTime, 0.2f);
    counter->animTime = c.animTime;
    counter->Init(c.from);
    counter->StartAnimation(c.to);
    EXPECT_THAT(Shown(*counter), ElementsAreArray(c.shown));
    EXPECT_EQ(text->GetText(), std::to_string(c.to));
  }
}

// The span of 4000000000 does not fit a 32-bit int, so a plain int difference would overflow. Four
// frames of 1/8 s give -2000000000 + 0.5 * 4000000000 = 0.
TEST_F(NumberCount, FarApartValuesCountTheRightWay) {
  auto* counter = MakeCounter();
  counter->animTime = 1;
  counter->Init(-2000000000);
  counter->StartAnimation(2000000000);
  const std::vector<int> shown = Shown(*counter);
  ASSERT_GE(shown.size(), 9u);
  EXPECT_EQ(shown[4], 0) << "half-way between them";
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
  EXPECT_EQ(shown.back(), 2000000000);

  // No Init in between: the count starts from the number the last one left.
  counter->StartAnimation(INT_MIN);
  EXPECT_EQ(Shown(*counter).back(), INT_MIN);
  counter->StartAnimation(INT_MAX);
  const std::vector<int> up = Shown(*counter);
  for (size_t i = 1; i < up.size(); ++i) EXPECT_GE(up[i], up[i - 1]);
  EXPECT_EQ(up.back(), INT_MAX);
}

TEST_F(NumberCount, PrefixAndPostfixSurroundThePlainNumber) {
  auto* counter = MakeCounter();
  counter->Init(5, "x", " gold");
  EXPECT_EQ(text->GetText(), "x5 gold");
  counter->Init(-1234567, "", "");
  EXPECT_EQ(text->GetText(), "-1234567") << "no grouping, no affixes";
  counter->Init(0, "Stage ");
  // StartAnimation takes no affixes; the count keeps the prefix given to Init.
  counter->StartAnimation(3);
  Seconds(1);
  EXPECT_EQ(text->GetText(), "Stage 3");
}

TEST_F(NumberCount, AnInactiveElementKeepsItsTextUntilTheNextUpdate) {
  auto* counter = MakeCounter();
  counter->Init(1, "[", "]");
  counter->GetEntity().SetActive(false);
  counter->Init(7, "<", ">");
  EXPECT_EQ(counter->Number(), 7);
  EXPECT_EQ(text->GetText(), "[1]");
  counter->GetEntity().SetActive(true);
  EXPECT_EQ(text->GetText(), "[1]");
  // The target equals the current number, yet the text is written at once, before a frame runs.
  counter->StartAnimation(7);
  EXPECT_EQ(text->GetText(), "<7>");
}

TEST_F(NumberCount, InitEndsARunningCountWithoutItsLastStep) {
  auto* counter = MakeCounter();
  counter->animTime = 1;
  counter->StartAnimation(100);
  Seconds(0.5);
  counter->Init(3);
  // Long enough to pass the end of the replaced count, which would have shown 100.
  Seconds(2);
  EXPECT_EQ(counter->Number(), 3);
  EXPECT_EQ(text->GetText(), "3");
}

TEST_F(NumberCount, TheDelayIsGameTimeAndTheCountRealTimeByDefault) {
  auto* counter = MakeCounter();
  counter->animTime = 0;
  counter->delayTime = 0.25f;
  SetTimeScale(0);
  counter->StartAnimation(9);
  Seconds(2);
  EXPECT_EQ(counter->Number(), 0) << "the delay waits for game time";
  SetTimeScale(1);
  Seconds(0.25);
  EXPECT_EQ(counter->Number(), 9) << "no count time: the final number at once after the delay";

  counter->delayTime = 0;
  counter->animTime = 1;
  SetTimeScale(0);
  // Half of the way from 9 to 1009 is 9 + 500 = 509, reached although game time stands still.
  counter->StartAnimation(1009);
  Seconds(0.5);
  EXPECT_EQ(counter->Number(), 509) << "the count itself on real time";
  counter->useRealTime = false;
  counter->StartAnimation(0);
  Seconds(1);
  EXPECT_EQ(counter->Number(), 509) << "on game time it stands still";
}

}  // namespace
}  // namespace engine::test
