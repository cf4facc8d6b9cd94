#include <gmock/gmock.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_trigger.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using UiEvents = UiTest;

// Writes the pointer events it receives into the journal.
class PointerProbe : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  void OnPointerDown(PointerEventData& e) override {
    Journal().push_back(GetEntity().GetName() + ":down " + std::to_string(e.pointerId));
    pressPosition = e.pressPosition;
  }
  void OnPointerUp(PointerEventData& e) override {
    Journal().push_back(GetEntity().GetName() + ":up " + std::to_string(e.pointerId));
  }
  Vec2 pressPosition{0, 0};
};

// Notes the moment every-frame work runs, to check UI events come first.
class UpdateProbe : public Component {
 public:
  void OnUpdate() override { Journal().push_back("OnUpdate"); }
};

// A content-bound listener: takes the event data as an untyped argument.
class DragProbe : public Component {
 public:
  void OnDown(const Value& data) {
    auto* e = data.As<PointerEventData>();
    pointer = e ? e->pointerId : 1000;
  }
  int pointer = 99;
};

class UiEventsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    events = MakeEventSystem();
    canvas = MakeCanvas("Canvas");
    button = MakeImage("Play", canvas->GetTransform(), {0, 0}, {200, 100})
                 ->GetEntity()
                 .AddComponent<Button>();
    button->onClick.AddListener([this] { Journal().push_back("click"); });
  }
  EventSystem* events = nullptr;
  Canvas* canvas = nullptr;
  Button* button = nullptr;
};

TEST_F(UiEventsTest, PressAndReleaseOnTheButtonClicksOnceBeforeOnUpdate) {
  Entity::Create("Game")->AddComponent<UpdateProbe>();
  rt->Step();
  Take();
  UiInput::Of(*rt).Press(0, {270, 480});
  rt->Step();
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(button->GetTargetGraphic()->GetTransitionTint(), button->GetColors().pressedColor);
  EXPECT_EQ(events->GetCurrentSelectedGameObject(), &button->GetEntity());
  UiInput::Of(*rt).Release(0, {300, 500});
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("OnUpdate", "click", "OnUpdate"));
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(UiEventsTest, NoClickWhenReleasedElsewhereOrNotInteractable) {
  Tap({270, 480}, {10, 10});
  EXPECT_THAT(Take(), ElementsAre());

  button->SetInteractable(false);
  Tap({270, 480}, {270, 480});
  EXPECT_THAT(Take(), ElementsAre());
  button->SetInteractable(true);

  auto* group = canvas->GetEntity().AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  EXPECT_FALSE(button->IsInteractable());
  Tap({270, 480}, {270, 480});
  EXPECT_THAT(Take(), ElementsAre());
  group->SetInteractable(true);

  // Only the left mouse button clicks.
  Tap({270, 480}, {270, 480}, kPointerMouseRight);
  EXPECT_THAT(Take(), ElementsAre());
  Tap({270, 480}, {270, 480}, kPointerMouseLeft);
  EXPECT_THAT(Take(), ElementsAre("click"));
}

TEST_F(UiEventsTest, PressingEmptySpaceClearsTheSelection) {
  Tap({270, 480}, {270, 480});
  EXPECT_EQ(events->GetCurrentSelectedGameObject(), &button->GetEntity());
  EXPECT_EQ(button->GetState(), SelectionState::Selected);
  // The press on the 3D view clears it in the same frame, before OnUpdate reads it.
  UiInput::Of(*rt).Press(0, {20, 20});
  rt->Step();
  EXPECT_EQ(events->GetCurrentSelectedGameObject(), nullptr);
  // A button that stops being interactable gives the selection up, and pressing
  // it then selects nothing.
  events->SetSelectedGameObject(&button->GetEntity());
  button->SetInteractable(false);
  EXPECT_EQ(events->GetCurrentSelectedGameObject(), nullptr);
  Tap({270, 480}, {270, 480});
  EXPECT_EQ(events->GetCurrentSelectedGameObject(), nullptr);
  // Hiding the selected button gives the selection up.
  button->SetInteractable(true);
  Tap({270, 480}, {270, 480});
  button->GetEntity().SetActive(false);
  EXPECT_EQ(events->GetCurrentSelectedGameObject(), nullptr);
}

TEST_F(UiEventsTest, EventsGoToTheNearestHandlerUpTheHierarchy) {
  // A plain image inside the button: its press reaches the button, and every
  // handler on the button's entity hears it.
  MakeImage("Label", button->GetTransform(), {0, 0}, {50, 20});
  button->GetEntity().AddComponent<PointerProbe>();
  UiInput::Of(*rt).Press(3, {275, 482});
  rt->Step();
  auto* probe = button->GetEntity().GetComponent<PointerProbe>();
  EXPECT_EQ(probe->pressPosition, Vec2(275, 482));
  EXPECT_TRUE(button->IsPressed());
  EXPECT_TRUE(events->IsPointerOverGameObject(3));
  // The release goes to the pressed element even off it (and then no click).
  UiInput::Of(*rt).Release(3, {0, 0});
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("Play:down 3", "Play:up 3"));
  EXPECT_FALSE(button->IsPressed());
  // A finger is forgotten once released; the mouse is remembered where it is.
  rt->Step();
  EXPECT_FALSE(events->IsPointerOverGameObject(3));
  UiInput::Of(*rt).Move(kPointerMouseLeft, {270, 480});
  rt->Step();
  EXPECT_TRUE(events->IsPointerOverGameObject(kPointerMouseLeft));
  EXPECT_FALSE(events->IsPointerOverGameObject(kPointerMouseRight));
}

// A drag that began where no element is belongs to the game; its moves need not
// cast, but the pointer still reports what is under it when asked, and a release
// over the button does not click it.
TEST_F(UiEventsTest, AGameDragOverTheButtonNeitherPressesNorHidesWhatIsUnderIt) {
  UiSystem& ui = UiSystem::Of(*rt);
  UiInput::Of(*rt).Press(0, {20, 20});
  rt->Step();
  ASSERT_NE(ui.GetPointer(0), nullptr);
  EXPECT_EQ(ui.GetPointer(0)->pointerEnter.Get(), nullptr);
  UiInput::Of(*rt).Move(0, {270, 480});
  rt->Step();
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(ui.GetPointer(0)->pointerEnter.Get(), &button->GetEntity());
  UiInput::Of(*rt).Move(0, {30, 30});
  rt->Step();
  EXPECT_EQ(ui.GetPointer(0)->pointerCurrentRaycast.entity.Get(), nullptr);
  UiInput::Of(*rt).Move(0, {270, 480});
  UiInput::Of(*rt).Release(0, {270, 480});
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre());
  // The next press on the button is the interface's again.
  Tap({270, 480}, {270, 480});
  EXPECT_THAT(Take(), ElementsAre("click"));
}

TEST_F(UiEventsTest, TwoFingersKeepTheirOwnPresses) {
  Image* other = MakeImage("Other", canvas->GetTransform(), {0, -300}, {100, 100});
  other->GetEntity().AddComponent<PointerProbe>();
  UiInput::Of(*rt).Press(0, {270, 480});
  UiInput::Of(*rt).Press(1, {270, 180});
  rt->Step();
  // Finger 1 lifts over the button: no click, it was pressed on the other element.
  UiInput::Of(*rt).Release(1, {270, 480});
  UiInput::Of(*rt).Release(0, {270, 480});
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("Other:down 1", "Other:up 1", "click"));
}

TEST_F(UiEventsTest, EventTriggerPassesTheEventDataToBoundMethods) {
  Image* pad = MakeImage("Pad", canvas->GetTransform(), {0, 300}, {100, 100});
  auto* trigger = pad->GetEntity().AddComponent<EventTrigger>();
  int seenId = 99;
  trigger->pointerDown.AddListener([&seenId](PointerEventData* e) { seenId = e->pointerId; });
  rt->Methods().Register<&DragProbe::OnDown>("DragProbe.OnDown");
  auto* drag = pad->GetEntity().AddComponent<DragProbe>();
  EventBase::Binding binding;
  binding.target.Reset(drag);
  binding.method = "DragProbe.OnDown";
  binding.info = rt->Methods().Find(binding.method);
  trigger->pointerDown.Bindings().push_back(binding);
  UiInput::Of(*rt).Press(kPointerMouseLeft, {270, 780});
  rt->Step();
  EXPECT_EQ(seenId, kPointerMouseLeft);
  EXPECT_EQ(drag->pointer, kPointerMouseLeft);
}

TEST_F(UiEventsTest, WithoutAnEventSystemNothingIsDispatched) {
  events->SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(*rt), nullptr);
  Tap({270, 480}, {270, 480});
  EXPECT_THAT(Take(), ElementsAre());
  EXPECT_TRUE(UiInput::Of(*rt).Pending().empty());
}

}  // namespace
}  // namespace engine::test
