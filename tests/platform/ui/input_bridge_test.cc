#include <gmock/gmock.h>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

using InputBridge = UiTest;

// The mouse and touches of the input service reach the UI event system in the
// same frame, before OnUpdate.
TEST_F(InputBridge, MouseAndTouchesFromTheInputServiceClickButtons) {
  Input& input = rt->Service<Input>();
  MakeEventSystem();
  Canvas* canvas = MakeCanvas("Canvas");
  Image* image = MakeImage("Button", canvas->GetTransform(), {0, 0}, {200, 100});
  auto* button = image->GetEntity().AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  rt->Step();

  input.PressMouse(0, {270, 480});
  input.ReleaseMouse(0, {270, 480});
  rt->Step();
  EXPECT_EQ(clicks, 1);

  int finger = input.TouchDown({280, 490});
  rt->Step();
  input.TouchUp(finger, {280, 490});
  rt->Step();
  EXPECT_EQ(clicks, 2);

  input.PressMouse(0, {10, 10});  // outside the button
  input.ReleaseMouse(0, {10, 10});
  rt->Step();
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace engine::test
