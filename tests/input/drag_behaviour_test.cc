/*
 * Presses the mouse on a canvas element and checks that it follows the pointer until the release.
 * A press has two halves: the one posted to Input, and the UI pointer-down handed to OnDown, which
 * enables the component. Each stepped frame then moves the element and offers the point to ONDRAG,
 * and the release disables the component and clears its touch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "camera/canvas_behaviour.h"
#include "framework/library.h"
#include "input/drag_behaviour.h"
#include "input_fixture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_event_data.h"
#include "spine/play_behaviour.h"

using namespace sniper;

namespace input_test {
namespace {

// Notes the points ONDRAG is offered. It answers false, and with that answer the element is still
// moved to the pointer.
class Dragger : public DragBehaviour {
 public:
  std::vector<engine::Vec2> drags;
  bool ONDRAG(engine::Vec2 point) override {
    drags.push_back(point);
    return false;
  }
};

class DragTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    engine::Entity::Create("Play")->AddComponent<PlayBehaviour>();
    engine::Entity* e = engine::Entity::Create("Canvas", true);
    e->AddComponent<engine::Canvas>();
    canvas = e->AddComponent<CanvasBehaviour>();
    // Needs the PlayBehaviour added above, since This is dereferenced here.
    PlayBehaviourBase::This->uiCanvas = canvas;
    engine::Entity* element = engine::Entity::Create("Element", &e->GetTransform(), true);
    dragger = element->AddComponent<Dragger>();
    rt->Step();
  }

  // The UI pointer-down of the left mouse button on the element.
  void PointerDown() {
    auto event = std::make_shared<engine::PointerEventData>();
    event->pointerId = engine::kPointerMouseLeft;
    dragger->OnDown(engine::Value::Of(event.get()));
  }

  CanvasBehaviour* canvas = nullptr;
  Dragger* dragger = nullptr;
};

TEST_F(DragTest, FollowsThePressedPointerOnTheCanvasUntilItIsReleased) {
  EXPECT_FALSE(dragger->IsEnabled());
  In().PressMouse(0, {370, 280});
  PointerDown();
  EXPECT_TRUE(dragger->IsEnabled());
  rt->Step();
  EXPECT_TRUE(dragger->IsTouch());
  const engine::Vec3 expected = LibraryBase::ScreenToCanvasPoint(canvas, {370, 280});
  EXPECT_LT(glm::length(dragger->Transform()->GetPosition() - expected), 1e-3f);
  In().MoveMouse({300, 300});
  rt->Step();
  In().ReleaseMouse(0, {300, 300});
  rt->Step();
  EXPECT_FALSE(dragger->IsEnabled());
  EXPECT_FALSE(dragger->IsTouch());
  EXPECT_EQ(dragger->touch, nullptr);
  // The press point counts as the first drag, and the release frame adds none.
  EXPECT_THAT(dragger->drags,
              ::testing::ElementsAre(engine::Vec2(370, 280), engine::Vec2(300, 300)));
}

TEST_F(DragTest, ANotDragableElementIgnoresThePointer) {
  dragger->SetDragable(false);
  In().PressMouse(0, {370, 280});
  PointerDown();
  dragger->OnDown(engine::Value::Box(3));  // not a pointer event
  // The button really is held during this frame, so the empty list below is not for want of input.
  rt->Step();
  EXPECT_FALSE(dragger->IsEnabled());
  EXPECT_TRUE(dragger->drags.empty());
}

}  // namespace
}  // namespace input_test
