// The kit's common UI in the real game, headless: the start-up logo holds the
// game back, one press of the back key does one thing (quit dialog, settings
// view, rate-app flow), "yes" quits with the settings on disk, and the rate-app
// flow follows the fifth cleared stage once a run and routes its stars.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/bot.h"
#include "app/headless.h"
#include "app/real_game_test.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/kit_dialogs.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/stage_behaviour.h"
#include "input/touch_interface.h"
#include "input/user_interface.h"
#include "kit/services/access_manager.h"
#include "kit/ui/caution_screen.h"
#include "kit/ui/common_ui.h"
#include "kit/ui/logo_screen.h"
#include "kit/ui/rate_app.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/scene/scene.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

namespace fs = std::filesystem;

TEST(KitDialogsRule, TheRateFlowIsOfferedFromTheFifthClearedStageOnceARunUntilRated) {
  struct Case {
    int stage;
    bool tutorial, offered, rated, expected;
  };
  const Case cases[] = {
      {4, false, false, false, false}, {5, false, false, false, true},
      {12, false, false, false, true}, {5, true, false, false, false},
      {6, false, true, false, false},  {6, false, false, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KitDialogs::ShouldOfferRate(c.stage, c.tutorial, c.offered, c.rated), c.expected)
        << "stage " << c.stage << " tutorial " << c.tutorial << " offered " << c.offered
        << " rated " << c.rated;
}

class KitDialogsTest : public RealGameTest {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("longshot-kit-dialogs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    MakeRuntime(engine::OpenSettings(dir));
  }
  void TearDown() override {
    RealGameTest::TearDown();
    fs::remove_all(dir);
  }

  // Starts past the tutorial on the stage of that index and waits for the logo to go.
  void Boot(int stageIndex) {
    StartAndWaitForTheStage(stageIndex);
    Seconds(0.5);
  }
  engine::Input& Input() { return rt->Service<engine::Input>(); }

  // One press of the back key: down in one frame, up in the next.
  void PressBack() {
    Input().KeyDown(engine::KeyCode::Escape);
    rt->Step();
    Input().KeyUp(engine::KeyCode::Escape);
    rt->Step();
    Seconds(0.1);
  }
  // A press at the middle of the screen, answered by the game's aiming or not.
  bool PressRaisesTheScope() {
    const engine::Vec2 centre(270, 480);
    Input().PressMouse(0, centre);
    rt->Step();
    tagTouch* touch = TouchInterface::GetTouch(0);
    const bool taken = touch != nullptr && touch->Is(PlayerController::This.Get());
    Input().ReleaseMouse(0, centre);
    rt->Step();
    return taken;
  }

  template <class Screen>
  static bool Open(const engine::Ref<Screen>& screen) {
    return screen.Get() != nullptr && screen->GetEntity().IsActiveInHierarchy();
  }
  static bool ExitOpen() { return Open(CommonUI::Instance()->exitScreen); }
  static bool RateOpen() { return Open(CommonUI::Instance()->rateAppScreen); }

  bool PlayUntil(double seconds, const std::function<bool()>& done) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      rt->Step();
      if (done()) return true;
    }
    return false;
  }

  fs::path dir;
};

TEST_F(KitDialogsTest, TheLogoComesFirstAndHoldsBackTouchesAndTheBackKey) {
  Start(0);
  ASSERT_TRUE(PlayUntil(3, [] { return StageBehaviour::This && PlayerBehaviour::This; }));
  ASSERT_TRUE(LogoScreen::Active()) << "the stage came up before the logo went";
  EXPECT_FALSE(PressRaisesTheScope()) << "a press on the logo reached the game";
  PressBack();
  EXPECT_FALSE(ExitOpen()) << "a dialog opened under the logo";
  ASSERT_TRUE(PlayUntil(3, [] { return !LogoScreen::Active(); }));
  Seconds(0.5);
  EXPECT_TRUE(PressRaisesTheScope());
}

TEST_F(KitDialogsTest, EachPressOfTheBackKeyDoesOneThing) {
  Boot(0);
  // At the main view: the quit dialog, named after the product.
  PressBack();
  ASSERT_TRUE(ExitOpen());
  CautionScreen* exit = CommonUI::Instance()->exitScreen.Get();
  ASSERT_NE(exit->head.Get(), nullptr);
  EXPECT_EQ(exit->head->GetText(), "Quit Longshot?");
  EXPECT_FALSE(PressRaisesTheScope()) << "a press on the dialog reached the game";
  // Again: it closes; again: it opens; "no" closes it.
  PressBack();
  EXPECT_FALSE(ExitOpen());
  PressBack();
  EXPECT_TRUE(ExitOpen());
  Tap("No");
  EXPECT_FALSE(ExitOpen());
  // A quick tap, pressed and released within one frame, closes the dialog and fires
  // no shot through it.
  PressBack();
  ASSERT_TRUE(ExitOpen());
  const int bullets = PlayerBehaviour::Lifes();
  auto no = ButtonPoint(*rt, "No");
  ASSERT_TRUE(no);
  Input().PressMouse(0, *no);
  Input().ReleaseMouse(0, *no);
  Seconds(1);
  EXPECT_FALSE(ExitOpen());
  EXPECT_EQ(PlayerBehaviour::Lifes(), bullets) << "the tap went through to the game";

  // With the settings view open the key closes the view only, without saving.
  Tap("Setting");
  ASSERT_TRUE(KitDialogs::SettingsViewOpen());
  Tap("NotVibration");
  PressBack();
  EXPECT_FALSE(KitDialogs::SettingsViewOpen());
  EXPECT_FALSE(ExitOpen());
  EXPECT_EQ(rt->Settings().GetInt("NotVibration", 0), 0);

  // With the rate-app flow open the key closes it only, without the not-now answer.
  ASSERT_TRUE(KitDialogs::ShowRateNow());
  PressBack();
  EXPECT_FALSE(RateOpen());
  EXPECT_FALSE(ExitOpen());

  // While aiming the key does nothing.
  Input().PressMouse(0, {270, 480});
  Seconds(0.3);
  ASSERT_FALSE(KitDialogs::AtMainView());
  PressBack();
  EXPECT_FALSE(ExitOpen());
  Input().ReleaseMouse(0, {270, 480});
  rt->Step();
}

TEST_F(KitDialogsTest, YesQuitsWithTheSettingsOnDisk) {
  Boot(2);
  rt->Settings().SetInt("NotSound", 1);
  PressBack();
  ASSERT_TRUE(ExitOpen());
  Tap("OK");
  EXPECT_TRUE(rt->QuitRequested());
  std::string why;
  auto entries = engine::ReadSettingsFile(dir / "settings.sqlite3", why);
  ASSERT_TRUE(entries) << why;
  auto stored = [&](const std::string& key) -> std::string {
    for (const auto& e : *entries)
      if (e.key == key) return e.text;
    return "<none>";
  };
  EXPECT_EQ(stored("NotSound"), "1");
  EXPECT_EQ(stored("StageIndex"), "2");
  EXPECT_EQ(stored("Tutorial"), "1");
}

TEST_F(KitDialogsTest, TheBotMeetsTheRateFlowAfterTheFifthStageOnceAndSaysNotNow) {
  Boot(3);
  bot->Configure(BotPlan{}, 7);
  int offeredAtStage = 0;
  int openedCount = 0;
  bool wasOpen = false;
  bool successBeneath = false;
  const bool sixthStarted = PlayUntil(240, [&] {
    const bool open = RateOpen();
    if (open && !wasOpen) {
      ++openedCount;
      offeredAtStage = GameBehaviour::GetStageNumber();
      successBeneath = InterfaceEventListener::IsSuccess();
    }
    wasOpen = open;
    return GameBehaviour::GetStageNumber() == 7 && StageBehaviour::This;
  });
  ASSERT_TRUE(sixthStarted) << "the bot did not get past the sixth stage";
  EXPECT_EQ(openedCount, 1);
  EXPECT_EQ(offeredAtStage, 5);
  EXPECT_TRUE(successBeneath) << "the flow should come at the stage clear";
  EXPECT_EQ(bot->DialogAnswers(), 1);
  EXPECT_FALSE(AccessManager::RateApp());
  EXPECT_TRUE(KitDialogs::RateOfferedThisRun());
}

// Over another dialog or the settings view the flow is not opened, and the run's
// one offer is kept for a later stage.
TEST_F(KitDialogsTest, TheRateFlowWaitsWhileAnotherViewIsOpen) {
  Boot(0);
  PressBack();
  ASSERT_TRUE(ExitOpen());
  EXPECT_FALSE(KitDialogs::ShowRateNow());
  Tap("No");
  Tap("Setting");
  ASSERT_TRUE(KitDialogs::SettingsViewOpen());
  EXPECT_FALSE(KitDialogs::ShowRateNow());
  EXPECT_FALSE(KitDialogs::RateOfferedThisRun());
  PressBack();
  ASSERT_FALSE(KitDialogs::SettingsViewOpen());
  EXPECT_TRUE(KitDialogs::ShowRateNow());
  EXPECT_TRUE(RateOpen());
  EXPECT_TRUE(KitDialogs::RateOfferedThisRun());
}

TEST_F(KitDialogsTest, HighStarsOpenTheStorePageAndLowStarsTheSupportMail) {
  Boot(0);
  auto& device = rt->Service<engine::Device>();
  struct Case {
    const char* star;
    const char* urlStart;
  };
  const Case cases[] = {
      {"Star3",
       "mailto:support@longshot-games.example?subject=Longshot%20Issue&body=Device%20Model%20%3a%"
       "20"},
      {"Star4", "https://play.google.com/store/apps/details?id=com.longshotgames.longshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.star);
    KitDialogs::ResetStatics();
    device.ClearOpenedUrls();
    ASSERT_TRUE(KitDialogs::ShowRateNow());
    Tap(c.star);
    Tap("Submit");
    if (std::string(c.star) == "Star3") Tap("Yes");
    EXPECT_FALSE(RateOpen());
    ASSERT_EQ(device.OpenedUrls().size(), 1u);
    EXPECT_EQ(device.OpenedUrls()[0].rfind(c.urlStart, 0), 0u) << device.OpenedUrls()[0];
    EXPECT_TRUE(AccessManager::RateApp());
    EXPECT_EQ(rt->Settings().GetInt("RateApp", 0), 1);
  }
}

}  // namespace
}  // namespace longshot
