/*
 * Feeds mouse, key and touch events to the input service and checks what a game would poll from
 * it, frame by frame. An event fed between frames changes nothing at once; the next rt->Step()
 * turns it into the state and the one-frame edges that the getters report. So the tests feed,
 * step, then read, and what they read depends on the steps before it.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<ManualClock>(1.0 / 60);
    RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/content";
    o.clock = clock;
    // Moving o leaves it without its contents, so the options have to be set above this line. The
    // shared clock stays reachable through the fixture's own pointer.
    rt = std::make_unique<Runtime>(std::move(o));
    input = &rt->Service<Input>();
  }

  // Down, held, up of mouse button 0 as a three-letter pattern, e.g. "D H -".
  std::string Mouse0() const {
    return std::string(input->GetMouseButtonDown(0) ? "D" : "-") +
           (input->GetMouseButton(0) ? "H" : "-") + (input->GetMouseButtonUp(0) ? "U" : "-");
  }
  std::string Key(KeyCode k) const {
    return std::string(input->GetKeyDown(k) ? "D" : "-") + (input->GetKey(k) ? "H" : "-") +
           (input->GetKeyUp(k) ? "U" : "-");
  }

  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<Runtime> rt;
  Input* input = nullptr;
};

TEST_F(InputTest, MouseButtonGoesDownIsHeldAndGoesUpOnePerFrame) {
  input->PressMouse(0, {10, 20});
  EXPECT_EQ(Mouse0(), "---");  // fed events wait for the next frame
  rt->Step();
  EXPECT_EQ(Mouse0(), "DH-");
  EXPECT_EQ(input->MousePosition(), Vec2(10, 20));
  EXPECT_FALSE(input->GetMouseButton(1));
  rt->Step();
  EXPECT_EQ(Mouse0(), "-H-");
  input->MoveMouse({30, 40});
  // The release carries its own position, so it wins over the move fed just before: the frame ends
  // at (35, 45), not (30, 40).
  input->ReleaseMouse(0, {35, 45});
  rt->Step();
  EXPECT_EQ(Mouse0(), "--U");
  EXPECT_EQ(input->MousePosition(), Vec2(35, 45));
  rt->Step();
  EXPECT_EQ(Mouse0(), "---");
}

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesReportBothInOneFrame) {
  input->PressMouse(0, {1, 1});
  input->ReleaseMouse(0, {1, 1});
  input->KeyDown(KeyCode::Escape);
  input->KeyUp(KeyCode::Escape);
  rt->Step();
  EXPECT_EQ(Mouse0(), "D-U");
  EXPECT_EQ(Key(KeyCode::Escape), "D-U");
  rt->Step();
  EXPECT_EQ(Mouse0(), "---");
  EXPECT_EQ(Key(KeyCode::Escape), "---");
}

TEST_F(InputTest, KeysReportTheirEdgesAndCanBeNamed) {
  input->KeyDown(KeyCode::F1);
  input->KeyDown(KeyCode::F1);  // a repeat while held is no new press
  rt->Step();
  EXPECT_EQ(Key(KeyCode::F1), "DH-");
  EXPECT_TRUE(input->GetKeyDown("f1"));
  EXPECT_TRUE(input->AnyKeyDown());
  EXPECT_EQ(Key(KeyCode::Space), "---");
  rt->Step();
  EXPECT_EQ(Key(KeyCode::F1), "-H-");
  // AnyKeyDown follows the press edge and is false again one frame later, while AnyKey stays true
  // as long as the key is held.
  EXPECT_FALSE(input->AnyKeyDown());
  EXPECT_TRUE(input->AnyKey());
  input->KeyUp(KeyCode::F1);
  rt->Step();
  EXPECT_EQ(Key(KeyCode::F1), "--U");
  EXPECT_TRUE(input->GetKeyUp("f1"));

  EXPECT_EQ(KeyFromName("left ctrl"), KeyCode::LeftControl);
  EXPECT_EQ(KeyName(KeyCode::Escape), "escape");
  LogCapture log;
  EXPECT_FALSE(input->GetKeyDown("f13"));
  EXPECT_FALSE(input->GetKey("f13"));
  // Both lookups of the unknown name are false, but they leave a single error between them rather
  // than one per call.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(InputTest, VirtualButtonsFollowTheirBindings) {
  input->PressMouse(0, {5, 5});
  rt->Step();
  EXPECT_TRUE(input->GetButtonDown("Fire1"));
  EXPECT_TRUE(input->GetButton("Fire1"));
  EXPECT_FALSE(input->GetButtonDown("Fire2"));

  // Held through a second source: up only once both are released.
  input->KeyDown(KeyCode::LeftControl);
  // Left control goes down in the same frame in which mouse button 0 goes up, so Fire1 passes from
  // one source to the other without an up edge.
  input->ReleaseMouse(0, {5, 5});
  rt->Step();
  EXPECT_TRUE(input->GetButton("Fire1"));
  EXPECT_FALSE(input->GetButtonUp("Fire1"));
  input->KeyUp(KeyCode::LeftControl);
  rt->Step();
  EXPECT_TRUE(input->GetButtonUp("Fire1"));
  EXPECT_FALSE(input->GetButton("Fire1"));

  input->PressMouse(1, {5, 5});
  input->KeyDown(KeyCode::LeftAlt);
  rt->Step();
  EXPECT_TRUE(input->GetButtonDown("Fire2"));

  LogCapture log;
  EXPECT_FALSE(input->GetButtonDown("Fire9"));
  EXPECT_FALSE(input->GetButton("Fire9"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  // A name without a binding can be given one at run time; from then on Space drives Fire9 and the
  // lookup succeeds.
  input->SetButtonBinding({"Fire9", KeyCode::Space});
  input->KeyDown(KeyCode::Space);
  rt->Step();
  EXPECT_TRUE(input->GetButtonDown("Fire9"));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesWithDeltas) {
  // The finger id is handed out at once, although the touch itself is not counted until the next
  // step.
  int f = input->TouchDown({100, 100});
  EXPECT_EQ(f, 0);
  EXPECT_EQ(input->TouchCount(), 0);
  rt->Step();
  ASSERT_EQ(input->TouchCount(), 1);
  EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input->GetTouch(0).tapCount, 1);
  rt->Step();
  EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Stationary);
  input->TouchMove(f, {100, 130});
  input->TouchMove(f, {110, 130});
  rt->Step();
  EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Moved);
  // Both moves fall into one frame and are summed: from (100, 100) to (110, 130) gives a delta of
  // (10, 30), not just the last move's (10, 0).
  EXPECT_EQ(input->GetTouch(0).deltaPosition, Vec2(10, 30));
  EXPECT_EQ(input->GetTouch(0).position, Vec2(110, 130));
  input->TouchUp(f, {120, 130});
  rt->Step();
  EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input->GetTouch(0).position, Vec2(120, 130));
  rt->Step();
  EXPECT_EQ(input->TouchCount(), 0);

  // A tap fed between two frames still shows its press before its release, and a
  // second tap close by counts as a repeat.
  f = input->TouchDown({121, 131});
  // Unlike a mouse button, which reports both edges in one frame, a touch has a single phase per
  // frame, so the end is held over to the step after.
  input->TouchUp(f, {121, 131});
  rt->Step();
  ASSERT_EQ(input->TouchCount(), 1);
  EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input->GetTouch(0).tapCount, 2);
  rt->Step();
  EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Ended);

  LogCapture log;
  EXPECT_EQ(input->GetTouch(3).fingerId, -1);
  EXPECT_TRUE(log.Contains("out of range", LogLevel::Error));
}

TEST_F(InputTest, FingerIdsAreTheLowestFreeAndReusedOnceTheEndIsReported) {
  int a = input->TouchDown({10, 10});
  int b = input->TouchDown({20, 20});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  rt->Step();
  input->TouchUp(a, {10, 10});
  // Its end is not reported yet, so the id is still taken.
  EXPECT_EQ(input->TouchDown({30, 30}), 2);
  rt->Step();
  // The ended touch still counts in the frame that reports its end, which makes three with fingers
  // 1 and 2.
  ASSERT_EQ(input->TouchCount(), 3);
  EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input->GetTouch(2).fingerId, 2);
  EXPECT_EQ(input->TouchDown({40, 40}), 0);
  rt->Step();
  ASSERT_EQ(input->TouchCount(), 3);
  // Oldest first; the reused id is the newest touch.
  EXPECT_EQ(input->GetTouch(0).fingerId, 1);
  EXPECT_EQ(input->GetTouch(2).fingerId, 0);
  EXPECT_EQ(input->GetTouch(2).phase, TouchPhase::Began);

  LogCapture log;
  input->TouchMove(7, {0, 0});
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(InputTest, SingleTouchModeAndMouseSimulation) {
  input->multiTouchEnabled = false;
  input->simulateMouseWithTouches = true;
  int a = input->TouchDown({50, 60});
  // With multi-touch off, a second finger is turned away with -1 while the first is down; ids that
  // are accepted start at 0.
  EXPECT_EQ(input->TouchDown({70, 80}), -1);
  rt->Step();
  EXPECT_EQ(input->TouchCount(), 1);
  EXPECT_EQ(Mouse0(), "DH-");
  EXPECT_EQ(input->MousePosition(), Vec2(50, 60));
  input->TouchMove(a, {55, 65});
  rt->Step();
  EXPECT_EQ(input->MousePosition(), Vec2(55, 65));
  input->TouchCancel(a);
  rt->Step();
  EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Canceled);
  // A cancel brings no position, so the touch keeps its last one, (55, 65). The simulated mouse
  // button is released with it.
  EXPECT_EQ(input->GetTouch(0).position, Vec2(55, 65));
  EXPECT_EQ(Mouse0(), "--U");
}

TEST_F(InputTest, LosingFocusLetsGoOfEverything) {
  input->KeyDown(KeyCode::A);
  input->PressMouse(2, {0, 0});
  input->TouchDown({1, 1});
  rt->Step();
  // Focus is lost with a key, a mouse button and a finger down. No release was fed, yet the next
  // step reports the up edges and ends the touch as Canceled rather than Ended.
  rt->SendAppFocus(false);
  rt->Step();
  EXPECT_TRUE(input->GetKeyUp(KeyCode::A));
  EXPECT_TRUE(input->GetMouseButtonUp(2));
  EXPECT_EQ(input->GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_FALSE(input->AnyKey());
}

}  // namespace
}  // namespace engine
