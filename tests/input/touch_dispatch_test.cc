/*
 * Follows mouse and finger input from the Input service through the touch slots to the registered
 * handlers. Handlers write what they are offered into one shared list as "label:event", and
 * TakeOffers returns and empties it, so each expectation covers only the frames since the one
 * before. The platform kind decides whether the mouse or the touches are read, and the
 * UserInterface gate shuts off both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "input/tag_touch.h"
#include "input_fixture.h"
#include "platform/core/callback.h"
#include "platform/core/value.h"
#include "platform/ui/event_system.h"
#include "platform/ui/pointer_event_data.h"

using namespace sniper;

using ::testing::ElementsAre;

namespace input_test {
namespace {

TEST_F(InputTest, HandlersAreOfferedEachEventInRegistrationOrderUntilOneTakesIt) {
  struct Case {
    bool aTakes;
    std::vector<std::string> offers;
  };
  // B takes everything in both cases. If A takes an event, B never hears of it; if A declines, the
  // same event goes on to B before the next one is sent.
  const Case cases[] = {
      {true, {"A:down", "A:drag", "A:up"}},
      {false, {"A:down", "B:down", "A:drag", "B:drag", "A:up", "B:up"}},
  };
  Handler* a = MakeHandler("A");
  MakeHandler("B", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aTakes);
    a->takeDown = a->takeDrag = a->takeUp = c.aTakes;
    In().PressMouse(0, {10, 10});
    rt->Step();
    In().MoveMouse({10, 40});
    rt->Step();
    In().ReleaseMouse(0, {10, 40});
    rt->Step();
    EXPECT_EQ(TakeOffers(), c.offers);
  }
}

TEST_F(InputTest, ADestroyedHandlerLeavesTheListAndARecreatedOneJoinsAtTheEnd) {
  Handler* a = MakeHandler("A");
  MakeHandler("B");
  rt->Destroy(&a->GetEntity());
  // The step carries out the destruction before C is made, so two handlers remain, B ahead of C.
  rt->Step();
  MakeHandler("C");
  ASSERT_EQ(TouchBehaviour::GetList().size(), 2u);
  In().PressMouse(0, {5, 5});
  rt->Step();
  EXPECT_THAT(TakeOffers(), ElementsAre("B:down", "C:down"));
}

// The mouse acts as the finger: the frame of the press also reports a move at
// the same point, which the same-point rule drops; a held still button reports nothing.
TEST_F(InputTest, MousePathReportsPressMovesAndReleaseWithTheLengthTravelled) {
  Handler* h = MakeHandler("H");
  In().PressMouse(0, {100, 100});
  rt->Step();
  EXPECT_THAT(TakeOffers(), ElementsAre("H:down"));
  rt->Step();
  EXPECT_THAT(TakeOffers(), ElementsAre());
  In().MoveMouse({100, 130});
  rt->Step();
  In().MoveMouse({140, 130});
  rt->Step();
  In().ReleaseMouse(0, {140, 130});
  rt->Step();
  EXPECT_THAT(TakeOffers(), ElementsAre("H:drag", "H:drag", "H:up"));
  EXPECT_THAT(h->deltas, ElementsAre(engine::Vec2(0, 30), engine::Vec2(40, 0)));
  const tagTouch& slot = *TouchInterface::GetTouch(0);
  // The length is that of the path, 30 + 40 = 70, not the straight distance from start to end,
  // which would be 50.
  EXPECT_FLOAT_EQ(slot.length, 70);
  EXPECT_EQ(slot.start, engine::Vec2(100, 100));
  EXPECT_FALSE(slot.is_push);
  EXPECT_EQ(slot.position, engine::Vec2(140, 130));
}

TEST_F(InputTest, APressAtTheOriginDoesNotCountItsFirstSegment) {
  MakeHandler("H");
  In().PressMouse(0, {0, 0});
  rt->Step();
  In().MoveMouse({0, 50});
  rt->Step();
  In().MoveMouse({30, 50});
  rt->Step();
  // The segments are 50 and 30 long, and only the second is counted.
  EXPECT_FLOAT_EQ(TouchInterface::GetTouch(0)->length, 30);
}

TEST_F(InputTest, EachMouseButtonUsesItsOwnSlot) {
  MakeHandler("H");
  // The button number is the slot number: button 1 fills slot 1 and leaves slot 0 alone.
  In().PressMouse(1, {20, 20});
  rt->Step();
  EXPECT_TRUE(TouchInterface::GetTouch(1)->is_push);
  EXPECT_FALSE(TouchInterface::GetTouch(0)->is_push);
  In().ReleaseMouse(1, {20, 20});
  rt->Step();
  EXPECT_THAT(TakeOffers(), ElementsAre("H:down", "H:up"));
}

// While the gate is closed nothing is read; the release the capture missed is
// reported in the first open frame in which the button is seen not held.
TEST_F(InputTest, ClosedGateRefusesInputAndAMissedMouseReleaseIsReportedLater) {
  MakeHandler("H");
  In().PressMouse(0, {50, 50});
  rt->Step();
  UserInterface::Set(false);
  In().MoveMouse({60, 60});
  rt->Step();
  In().ReleaseMouse(0, {70, 70});
  rt->Step();
  EXPECT_THAT(TakeOffers(), ElementsAre("H:down"));
  // Still marked as pressed although the button is up, which leaves a release to report once the
  // gate opens.
  EXPECT_TRUE(TouchInterface::GetTouch(0)->is_push);

  UserInterface::funcSet(engine::Value::Box(1), {});  // not a bool: ignored
  EXPECT_FALSE(UserInterface::Is());
  // The same function reached through a Callback, this time with a bool, so the gate does open.
  engine::Callback::Of<&UserInterface::funcSet>()(engine::Value::Box(true), {});
  EXPECT_TRUE(UserInterface::Is());
  // Nothing is posted for this frame; the release comes from the slot being pressed while the
  // button is not held.
  rt->Step();
  EXPECT_THAT(TakeOffers(), ElementsAre("H:up"));
  EXPECT_FALSE(TouchInterface::GetTouch(0)->is_push);
}

// Runs the tests as on a phone. The kind is set after the base SetUp, which chooses WindowsPlayer,
// and the base TearDown sets that again.
class TouchInputTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Platform::SetKind(RuntimePlatform::Android);
  }
};

TEST_F(TouchInputTest, TouchPhasesReachTheHandlersInTheSlotOfTheirFinger) {
  Handler* h = MakeHandler("H");
  // The number TouchDown returns also serves as the slot index below.
  const int first = In().TouchDown({10, 10});
  const int second = In().TouchDown({200, 200});
  rt->Step();
  In().TouchMove(second, {200, 260});
  rt->Step();
  rt->Step();  // stationary: nothing
  In().TouchUp(second, {200, 260});
  rt->Step();
  // Both fingers go down in one frame, giving two downs. The first then rests, so the drag and the
  // up belong to the second.
  EXPECT_THAT(TakeOffers(), ElementsAre("H:down", "H:down", "H:drag", "H:up"));
  EXPECT_THAT(h->deltas, ElementsAre(engine::Vec2(0, 60)));
  EXPECT_TRUE(TouchInterface::GetTouch(first)->is_push);
  EXPECT_FLOAT_EQ(TouchInterface::GetTouch(second)->length, 60);
  // The mouse is not read on a phone.
  In().PressMouse(0, {5, 5});
  rt->Step();
  EXPECT_THAT(TakeOffers(), ElementsAre());
}

TEST_F(TouchInputTest, ACancelledTouchReportsNoReleaseAndIsNoLongerPressed) {
  MakeHandler("H");
  const int finger = In().TouchDown({10, 10});
  rt->Step();
  In().TouchCancel(finger);
  rt->Step();
  // There is no "H:up", so a handler that acts on release does not act on a cancelled touch,
  // though the slot is freed.
  EXPECT_THAT(TakeOffers(), ElementsAre("H:down"));
  EXPECT_FALSE(TouchInterface::GetTouch(finger)->is_push);
}

TEST_F(TouchInputTest, FingersBeyondTheTenSlotsAreIgnored) {
  MakeHandler("H");
  std::vector<int> fingers;
  for (int i = 0; i < 11; ++i) fingers.push_back(In().TouchDown({float(i), 5}));
  rt->Step();
  // The fingers are numbered from 0, so the eleventh is 10, one past the last slot; the other ten
  // each report a down.
  ASSERT_EQ(fingers.back(), 10);
  EXPECT_EQ(TakeOffers().size(), 10u);
}

TEST_F(TouchInputTest, ALiftWhileTheGateIsClosedLeavesTheSlotPressedUntilTheFingerComesBack) {
  MakeHandler("H");
  const int finger = In().TouchDown({10, 10});
  rt->Step();
  UserInterface::active = false;
  In().TouchUp(finger, {10, 10});
  rt->Step();
  UserInterface::active = true;
  rt->Step();
  // Unlike a mouse button released behind the closed gate, the lifted finger brings no late
  // release when the gate opens.
  EXPECT_TRUE(TouchInterface::GetTouch(finger)->is_push);
  EXPECT_THAT(TakeOffers(), ElementsAre("H:down"));
  // The finger number is given out again, so the new touch lands in the slot that is still pressed
  // and is reported as a fresh down.
  EXPECT_EQ(In().TouchDown({30, 30}), finger);
  rt->Step();
  EXPECT_THAT(TakeOffers(), ElementsAre("H:down"));
  // The jump from (10, 10) to (30, 30) is not counted as travel.
  EXPECT_FLOAT_EQ(TouchInterface::GetTouch(finger)->length, 0);
}

TEST_F(InputTest, SlotsAreFoundByIndexOrByUiPointer) {
  EXPECT_EQ(TouchInterface::touch.size(), 10u);
  EXPECT_EQ(TouchInterface::GetTouch(-1), nullptr);
  EXPECT_EQ(TouchInterface::GetTouch(10), nullptr);
  EXPECT_EQ(TouchInterface::GetTouch(nullptr), nullptr);
  engine::PointerEventData mouse;
  mouse.pointerId = engine::kPointerMouseRight;
  mouse.button = engine::PointerButton::Right;
  // A mouse pointer leads to the slot of its button, here 1 for the right one, while a finger's
  // pointer id is itself the slot index.
  EXPECT_EQ(TouchInterface::GetTouch(&mouse), TouchInterface::GetTouch(1));
  engine::PointerEventData finger;
  finger.pointerId = 3;
  EXPECT_EQ(TouchInterface::GetTouch(&finger), TouchInterface::GetTouch(3));
}

TEST_F(InputTest, FocusIsTakenByAnObjectAndDroppedByReset) {
  Handler* a = MakeHandler("A");
  Handler* b = MakeHandler("B");
  tagTouch slot;
  slot.start = {1, 2};
  slot.Set(static_cast<engine::Object*>(nullptr), {9, 9});
  // Without an object Set changes nothing: the point is still (0, 0), not (9, 9).
  EXPECT_EQ(slot.point, engine::Vec2(0, 0));
  slot.Set(a, {5, 6});
  EXPECT_TRUE(slot.Is(a));
  EXPECT_FALSE(slot.Is(b));
  EXPECT_FALSE(slot.Is(static_cast<engine::Object*>(nullptr)));
  EXPECT_FALSE(slot.Is());
  EXPECT_EQ(slot.point, engine::Vec2(5, 6));
  // Taking the slot sets its point but leaves the start of the touch as it was.
  EXPECT_EQ(slot.start, engine::Vec2(1, 2));
  slot.Reset();
  EXPECT_FALSE(slot.Is(a));
  // Reset lets go of the object only; the point stays.
  EXPECT_EQ(slot.point, engine::Vec2(5, 6));
  slot.position = {12.5f, 40};
  // The text shows position, not point, which is still (5, 6), and a whole number is written
  // without decimals.
  EXPECT_EQ(slot.ToString(), "12.5, 40 (tagTouch)");
}

TEST_F(InputTest, IsAllowRefusesWhileTheEventSystemHasASelection) {
  Handler* h = MakeHandler("H");
  EXPECT_TRUE(h->IsAllow());  // no event system at all
  auto* events = engine::Entity::Create("EventSystem")->AddComponent<engine::EventSystem>();
  EXPECT_TRUE(h->IsAllow());
  // The selected entity is the handler's own, and it is refused all the same: what counts is that
  // there is a selection.
  events->SetSelectedGameObject(&h->GetEntity());
  EXPECT_FALSE(h->IsAllow());
}

}  // namespace
}  // namespace input_test
