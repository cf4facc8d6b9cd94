// The real program's content in one runtime at 60 frames a second, with the game's
// statics reset around each test: the base of the tests that play the game.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/bot.h"
#include "app/headless.h"
#include "camera/camera_behaviour.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/kit_dialogs.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/stage_behaviour.h"
#include "input/touch_interface.h"
#include "input/user_interface.h"
#include "kit/ui/logo_screen.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/storage/settings_store.h"
#include "spine/framework.h"

namespace longshot {

class RealGameTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeRuntime(nullptr); }
  void TearDown() override {
    rt.reset();
    ResetStatics();
  }
  static void ResetStatics() {
    sniper::GameBehaviour::ResetStatics();
    sniper::KitDialogs::ResetStatics();
    sniper::HumanBehaviour::Humans.clear();
    sniper::HumanBehaviour::current.Reset();
    sniper::UserInterface::active = true;
  }
  // A fresh runtime on `settings` (in memory when none).
  void MakeRuntime(std::unique_ptr<engine::SettingsStore> settings) {
    ResetStatics();
    engine::RuntimeOptions o;
    o.clock = std::make_shared<engine::ManualClock>(1.0 / 60.0);
    if (settings) o.settings = std::move(settings);
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    rt->Service<engine::Screen>().SetSize(540, 960);
    bot = &rt->Service<Bot>();
    RegisterEverything(*rt);
  }

  // Loads the start-up scene past the tutorial, on the stage of that index.
  void Start(int stageIndex) {
    rt->Settings().SetInt("Tutorial", 1);
    rt->Settings().SetInt("StageIndex", stageIndex);
    ASSERT_TRUE(rt->Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single));
  }
  // Start, then steps until the stage and the player are up and the start-up logo
  // that covers the game for its first seconds has gone; `eachFrame` sees every frame.
  void StartAndWaitForTheStage(int stageIndex, const std::function<void()>& eachFrame = {}) {
    Start(stageIndex);
    for (int frame = 0;
         frame < 600 && !(sniper::StageBehaviour::This && sniper::PlayerBehaviour::This &&
                          !kit::LogoScreen::Active());
         ++frame) {
      rt->Step();
      if (eachFrame) eachFrame();
    }
    ASSERT_TRUE(sniper::StageBehaviour::This) << "no stage started";
    ASSERT_FALSE(kit::LogoScreen::Active()) << "the logo never ended";
  }

  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) rt->Step();
  }

  // Taps a shown button through the mouse, as a finger would.
  void Tap(const std::string& name) {
    auto point = ButtonPoint(*rt, name);
    ASSERT_TRUE(point) << name << " cannot be reached";
    auto& input = rt->Service<engine::Input>();
    input.PressMouse(0, *point);
    rt->Step();
    input.ReleaseMouse(0, *point);
    rt->Step();
  }

  // Presses at the screen centre, raises the scope, turns the view onto where `world`
  // answers (asked after the scope is up, for a target that moves) and releases: the shot
  // goes through the centre of the view there.
  void ShootAt(const std::function<engine::Vec3()>& world) {
    auto& input = rt->Service<engine::Input>();
    const engine::Vec2 centre(270, 480);
    input.PressMouse(0, centre);
    rt->Step();
    sniper::tagTouch* touch = sniper::TouchInterface::GetTouch(0);
    ASSERT_TRUE(touch != nullptr && touch->Is(sniper::PlayerController::This.Get()))
        << "press refused";
    Seconds(0.4);
    sniper::Framework::Camera()->GetRawCameraTransform()->LookAt(world());
    input.ReleaseMouse(0, centre);
    rt->Step();
  }
  void ShootAt(engine::Vec3 world) {
    ShootAt([world] { return world; });
  }

  // The living target nearest the middle of the view from `eye` along `ahead`: the one the
  // hint turns to.
  static sniper::HumanBehaviour* NearestLivingTarget(engine::Vec3 eye, engine::Vec3 ahead) {
    sniper::HumanBehaviour* nearest = nullptr;
    float best = -2;
    for (auto& h : sniper::HumanBehaviour::Humans) {
      if (!h || !h->IsLife()) continue;
      const float c = glm::dot(ahead, glm::normalize(h->GetHipsPosition() - eye));
      if (c > best) best = c, nearest = h.Get();
    }
    return nearest;
  }

  std::unique_ptr<engine::Runtime> rt;
  Bot* bot = nullptr;
};

}  // namespace longshot
