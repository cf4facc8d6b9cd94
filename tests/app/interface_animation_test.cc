// The animated interface on the real content, headless: every button shrinks,
// clicks once and buzzes on a press (muted and still with the switches off), the
// sky is a gradient drawn before the main camera, the alert and the success view
// animate in, the stage label counts up, and the stages' wheels turn and signs swing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/headless.h"
#include "app/real_game_test.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/text_behaviour.h"
#include "input/user_interface.h"
#include "kit/animation/ui_animation.h"
#include "kit/animation/ui_button_animation.h"
#include "kit/services/sound_manager.h"
#include "kit/ui/common_ui.h"
#include "kit/ui/gradient_background.h"
#include "kit/ui/logo_screen.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/sdk/sound_pool.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

using engine::Vec3;

class InterfaceAnimationTest : public RealGameTest {
 protected:
  // Starts past the tutorial on the stage of that index; `eachFrame` sees every frame.
  void Boot(int stageIndex, const std::function<void()>& eachFrame = {}) {
    StartAndWaitForTheStage(stageIndex, eachFrame);
    for (int frame = 0; frame < 60; ++frame) {
      rt->Step();
      if (eachFrame) eachFrame();
    }
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt->Step();
  }

  std::vector<engine::Entity*> Roots(int buildIndex) {
    return rt->Scenes().GetSceneByBuildIndex(buildIndex).GetRootEntities();
  }

  engine::Entity* ShownButton(const std::string& name) {
    for (int scene : {1, 2})
      for (engine::Entity* root : Roots(scene))
        for (engine::Button* b : root->GetComponentsInChildren<engine::Button>())
          if (b->GetEntity().GetName() == name) return &b->GetEntity();
    return nullptr;
  }

  // The clicks since `before` (the sound pool numbers its streams one after another).
  static int ClicksSince(int before) { return SoundManager::OneShotSoundId() - before; }
  int Vibrations() { return rt->Service<engine::Device>().VibrateCount(); }
};

// Every button of the interface, the settings view's and the common dialogs' included,
// carries the press feedback.
// A press on the settings button shrinks it while held and clicks and buzzes once; the
// release springs it back without a second click. With sound and vibration switched off in
// the settings view, a press clicks muted and does not buzz; switched on again, it is heard.
TEST_F(InterfaceAnimationTest, EveryButtonShrinksClicksOnceAndBuzzesOnAPress) {
  Boot(0);
  std::vector<engine::Button*> buttons;
  for (engine::Entity* root : Roots(1))
    for (engine::Button* b : root->GetComponentsInChildren<engine::Button>(true))
      buttons.push_back(b);
  auto settingsTemplate = rt->GetResources().LoadTemplate("SettingsScreen");
  ASSERT_TRUE(settingsTemplate);
  for (engine::Button* b : settingsTemplate->GetComponentsInChildren<engine::Button>(true))
    buttons.push_back(b);
  ASSERT_GE(buttons.size(), 9u) << "hint, settings, next, restart and the settings view's five";
  // The common UI's dialogs (quit, caution, rate-app) take the same feedback.
  ASSERT_NE(CommonUI::Instance(), nullptr);
  const size_t ours = buttons.size();
  for (engine::Button* b :
       CommonUI::Instance()->GetEntity().GetComponentsInChildren<engine::Button>(true))
    buttons.push_back(b);
  ASSERT_GT(buttons.size(), ours + 5);
  for (engine::Button* b : buttons)
    EXPECT_NE(b->GetEntity().GetComponent<UIButtonAnimation>(), nullptr)
        << b->GetEntity().GetPath() << " has no press feedback";

  engine::Entity* setting = ShownButton("Setting");
  ASSERT_NE(setting, nullptr);
  const Vec3 rest = setting->GetTransform().GetLocalScale();
  auto point = ButtonPoint(*rt, "Setting");
  ASSERT_TRUE(point);
  auto& input = rt->Service<engine::Input>();
  const int clicks = SoundManager::OneShotSoundId(), buzzes = Vibrations();
  input.PressMouse(0, *point);
  rt->Step();
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(SoundManager::OneShotSoundId()), 0.25f);
  Frames(11);
  const Vec3 held = setting->GetTransform().GetLocalScale();
  EXPECT_LT(held.x, rest.x - 0.05f) << "held down, the button is smaller";
  EXPECT_LT(held.y, rest.y - 0.05f);
  EXPECT_EQ(ClicksSince(clicks), 1);
  EXPECT_EQ(Vibrations(), buzzes + 1);
  EXPECT_EQ(rt->Service<engine::Device>().LastVibrateMilliseconds(), 30);
  input.ReleaseMouse(0, *point);
  Frames(2);
  EXPECT_EQ(setting->GetTransform().GetLocalScale(), rest) << "released, it springs back";
  EXPECT_EQ(ClicksSince(clicks), 1) << "the click on release plays no second sound";
  EXPECT_EQ(Vibrations(), buzzes + 1);

  // The settings view is open: sound and vibration off, saved.
  ASSERT_NE(ShownButton("Save"), nullptr) << "the press opened the settings view";
  Tap("NotSound");
  Tap("NotVibration");
  Tap("Save");
  Frames(2);
  ASSERT_EQ(rt->Settings().GetInt("NotSound", 0), 1);
  ASSERT_EQ(rt->Settings().GetInt("NotVibration", 0), 1);
  const int silentFrom = SoundManager::OneShotSoundId(), stillFrom = Vibrations();
  Tap("Setting");
  EXPECT_LE(ClicksSince(silentFrom), 1);
  if (ClicksSince(silentFrom) == 1) {
    EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(SoundManager::OneShotSoundId()), 0.0f)
        << "no click is heard with the sounds off";
  }
  EXPECT_EQ(Vibrations(), stillFrom) << "no buzz with vibration off";

  Tap("NotSound");
  Tap("Save");
  Frames(2);
  const int heardFrom = SoundManager::OneShotSoundId();
  Tap("Setting");
  ASSERT_EQ(ClicksSince(heardFrom), 1);
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(SoundManager::OneShotSoundId()), 0.25f)
      << "sounds on again: the click is heard at its volume";
}

// The sky: a gradient camera and quad on their own layer, drawn before every camera that
// draws to the screen; the main camera keeps the colour (clears depth only) and leaves the
// gradient's layer to the gradient camera.
TEST_F(InterfaceAnimationTest, TheSkyIsAGradientDrawnFirstAndTheMainCameraKeepsItsColour) {
  Boot(0);
  GradientBackground* sky = nullptr;
  for (engine::Entity* root : Roots(2))
    if ((sky = root->GetComponentInChildren<GradientBackground>()) != nullptr) break;
  ASSERT_NE(sky, nullptr);
  engine::Camera* gradient = sky->GradientCamera();
  ASSERT_NE(gradient, nullptr);
  engine::Camera* main = engine::Camera::Main(*rt);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(sky->backgroundCam.Get(), main);
  EXPECT_EQ(main->GetClearFlags(), engine::CameraClearFlags::Depth);

  const int layer = rt->Layers().NameToLayer("Gradient");
  ASSERT_GE(layer, 0);
  EXPECT_EQ(gradient->GetCullingMask().bits, 1u << layer);
  EXPECT_EQ(main->GetCullingMask().bits & (1u << layer), 0u);
  ASSERT_NE(sky->GradientPlane(), nullptr);
  EXPECT_EQ(sky->GradientPlane()->GetLayer(), layer);

  std::vector<engine::Camera*> order;
  engine::Camera::RenderOrder(*rt, order);
  std::vector<engine::Camera*> toScreen;
  for (engine::Camera* c : order)
    if (c->GetTargetTexture() == nullptr) toScreen.push_back(c);
  ASSERT_GE(toScreen.size(), 2u);
  EXPECT_EQ(toScreen.front(), gradient) << "the gradient is drawn first";

  // The top of the sky is the deeper blue.
  const auto& colours = sky->GetMesh()->GetColors();
  ASSERT_EQ(colours.size(), 4u);
  EXPECT_LT(colours[0].r, colours[2].r);
  EXPECT_LT(colours[0].b, 1.0f);
}

// The alert pops in on each kill and the success view fades in with its title growing:
// each is part way on the way in, then at rest.
TEST_F(InterfaceAnimationTest, TheAlertAndTheSuccessViewAnimateIn) {
  Boot(0);
  engine::Entity* alert = InterfaceEventListener::This->m_alert->_Entity();
  engine::Entity* success = InterfaceEventListener::This->m_SuccessView.Get();
  ASSERT_NE(alert, nullptr);
  ASSERT_NE(success, nullptr);
  const Vec3 alertRest = alert->GetTransform().GetLocalScale();
  engine::Transform* title = success->GetTransform().Find("Title");
  ASSERT_NE(title, nullptr);
  const Vec3 titleRest = title->GetLocalScale();
  auto* group = success->GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);

  bot->Configure(*ParseBotPlan("perfect"), 7);
  bool alertSeen = false, alertMidway = false, alertSettled = false;
  float alpha = -1;
  Vec3 titleScale;
  for (int i = 0; i < 60 * 30 && !InterfaceEventListener::IsSuccess(); ++i) {
    const bool before = alert->IsActiveInHierarchy();
    rt->Step();
    if (!before && alert->IsActiveInHierarchy()) {
      alertSeen = true;
      const float s = alert->GetTransform().GetLocalScale().x;
      alertMidway = alertMidway || (s > 0.2f * alertRest.x && s < 0.95f * alertRest.x);
    }
    // Shown long enough to have settled.
    if (alertSeen && alert->IsActiveInHierarchy() && !alert->GetComponent<UIAnimation>()->animating)
      alertSettled = alertSettled || alert->GetTransform().GetLocalScale() == alertRest;
  }
  ASSERT_TRUE(InterfaceEventListener::IsSuccess()) << "the bot did not clear the stage";
  EXPECT_TRUE(alertSeen);
  EXPECT_TRUE(alertMidway) << "the alert starts small";
  EXPECT_TRUE(alertSettled) << "and comes to its rest size";

  alpha = group->GetAlpha();
  EXPECT_LT(alpha, 0.2f) << "the success view starts clear";
  Frames(8);
  alpha = group->GetAlpha();
  titleScale = title->GetLocalScale();
  EXPECT_GT(alpha, 0.2f);
  EXPECT_LT(alpha, 0.95f) << "half way in";
  EXPECT_GT(titleScale.x, 0.3f * titleRest.x);
  EXPECT_NE(titleScale.x, titleRest.x) << "the title still growing";
  Frames(24);
  EXPECT_FLOAT_EQ(group->GetAlpha(), 1.0f);
  EXPECT_EQ(title->GetLocalScale(), titleRest);
}

// The stage label reads the stage's number from the first frame the stage is drawn, at the
// start of a session and when the next stage begins: no count from an older number.
TEST_F(InterfaceAnimationTest, TheStageLabelShowsTheStageFromItsFirstFrame) {
  std::vector<std::string> shown;
  auto note = [&] {
    if (!InterfaceEventListener::This || !StageBehaviour::This) return;
    engine::Text* label = InterfaceEventListener::This->m_stageLabel->Text();
    if (label && (shown.empty() || shown.back() != label->GetText()))
      shown.push_back(label->GetText());
  };
  Boot(6, note);
  EXPECT_EQ(shown, std::vector<std::string>{"STAGE 7"});

  shown.clear();
  const StageBehaviour* won = StageBehaviour::This.Get();
  bot->Configure(*ParseBotPlan("perfect"), 7);
  for (int i = 0; i < 60 * 60 && GameBehaviour::stageIndex < 7; ++i) rt->Step();
  ASSERT_EQ(GameBehaviour::stageIndex, 7) << "the bot did not reach the next stage";
  if (StageBehaviour::This.Get() != won) note();
  for (int i = 0; i < 60; ++i) {
    rt->Step();
    if (StageBehaviour::This.Get() != won) note();
  }
  ASSERT_NE(StageBehaviour::This.Get(), won);
  EXPECT_EQ(shown, std::vector<std::string>{"STAGE 8"});
}

// Each stage's wind wheel turns and its sign swings, within its angle and both ways, on game
// time: while the game is paused they stand still.
TEST_F(InterfaceAnimationTest, TheWheelTurnsAndTheSignSwingsOnGameTime) {
  Boot(2);
  engine::Transform *wheel = nullptr, *sign = nullptr;
  for (engine::Entity* root : GameBehaviour::GetCurrentStageScene().GetRootEntities()) {
    if (engine::Transform* t = root->GetTransform().Find("Windmill/Wheel")) wheel = t;
    if (engine::Transform* t = root->GetTransform().Find("Sign/Swing")) sign = t;
  }
  ASSERT_NE(wheel, nullptr);
  ASSERT_NE(sign, nullptr);
  auto swing = [&] {
    const float z = sign->GetLocalEulerAngles().z;
    return z > 180 ? z - 360 : z;
  };
  const float a = wheel->GetLocalEulerAngles().z;
  Frames(10);
  const float b = wheel->GetLocalEulerAngles().z;
  EXPECT_GT(std::abs(b - a), 1.0f) << "it turns";

  float low = 0, high = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    rt->Step();
    low = std::min(low, swing());
    high = std::max(high, swing());
  }
  EXPECT_LT(low, -8.0f) << "the sign swings one way";
  EXPECT_GT(high, 8.0f) << "and the other";
  EXPECT_GE(low, -10.01f);
  EXPECT_LE(high, 10.01f);

  rt->GetTime().timeScale = 0;
  const float wheelAt = wheel->GetLocalEulerAngles().z, signAt = swing();
  Frames(10);
  EXPECT_FLOAT_EQ(wheel->GetLocalEulerAngles().z, wheelAt) << "paused, the wheel stands";
  EXPECT_FLOAT_EQ(swing(), signAt) << "and the sign hangs";
  rt->GetTime().timeScale = 1;
}

}  // namespace
}  // namespace longshot
