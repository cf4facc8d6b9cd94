// Test helpers: a world on the real content with the kit's root template
// ("Prefabs/Kit/GameManager": the managers and the common UI with its dialogs)
// made in it, and a few ways to reach into that tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/services/game_manager.h"
#include "kit/services/register.h"
#include "kit/ui/caution_screen.h"
#include "kit/ui/common_ui.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/device/device_info.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/scene/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace kit_test {

class KitRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<engine::ManualClock>(0.1);
    engine::RuntimeOptions o;
    o.clock = clock;
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    kit::RegisterKitComponents(rt->Types());
    Device().SetProductName("Alpha");
    Device().SetDeviceModel("X");
    Device().SetOperatingSystem("Y");
    Device().SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  void TearDown() override {
    kit::GameManager::BackButtonAction = nullptr;
    kit::GameManager::EndLogoScreenAction = nullptr;
    rt.reset();
  }

  // The kit's root, as the first scene would hold it.
  engine::Entity* MakeKitRoot() {
    auto kitTemplate = rt->GetResources().LoadTemplate("Prefabs/Kit/GameManager");
    EXPECT_NE(kitTemplate, nullptr);
    if (!kitTemplate) return nullptr;
    root = rt->Instantiate(*kitTemplate);
    return root;
  }

  engine::Device& Device() { return rt->Service<engine::Device>(); }
  engine::Input& Input() { return rt->Service<engine::Input>(); }

  // An entity below the common UI, by path ("ExitScreen/Panel/OK").
  engine::Entity& At(const std::string& path) {
    engine::Transform* t = root->GetTransform().Find("CommonUI/" + path);
    if (t == nullptr) throw std::runtime_error("no entity CommonUI/" + path);
    return t->GetEntity();
  }
  bool Open(const std::string& path) { return At(path).IsActiveInHierarchy(); }
  void Click(const std::string& buttonPath) {
    engine::Button* button = At(buttonPath).GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << buttonPath;
    button->onClick.Invoke();
  }
  std::string TextOf(const std::string& path) {
    engine::Text* text = At(path).GetComponent<engine::Text>();
    return text != nullptr ? text->GetText() : "<no text>";
  }

  // A press and release of the mouse over the middle of an element, as a finger
  // would tap it (the event system must exist).
  void Tap(const std::string& path) {
    engine::RectTransform* rect = At(path).GetRectTransform();
    ASSERT_NE(rect, nullptr) << path;
    const engine::Vec3 centre = rect->TransformPoint(engine::Vec3(rect->GetRect().Center(), 0));
    Input().PressMouse(0, {centre.x, centre.y});
    Input().ReleaseMouse(0, {centre.x, centre.y});
    rt->Step();
  }

  // One press of the back key, read by the next frame.
  void PressBack() {
    Input().KeyDown(engine::KeyCode::Escape);
    rt->Step();
    Input().KeyUp(engine::KeyCode::Escape);
    rt->Step();
  }

  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Runtime> rt;
  engine::Entity* root = nullptr;
};

}  // namespace kit_test
