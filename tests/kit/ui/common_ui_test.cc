/*
 * Tests the kit's persistent UI: its dialogs, logo, blind, canvas conversions and the managers
 * that work with it. The main fixture builds the whole kit tree before each test, and the tests
 * then go through static functions that reach the tree by its registered instances. Dialogs are
 * driven by clicks, taps and the back key, and results are read from entity states, texts and a
 * device that records opened pages and quit requests. Two further fixtures start without the tree,
 * to test how it is created and what the statics do when it is absent.
 */
#include "kit/ui/common_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/services/device_manager.h"
#include "kit/services/game_manager.h"
#include "kit/services/publish_manager.h"
#include "kit/services/sound_manager.h"
#include "kit/ui/kit_root.h"
#include "kit/ui/logo_screen.h"
#include "kit/ui/rate_app.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"

using namespace kit;

namespace {

// The store page expected from the forced update, the rating dialog and the product link alike.
const char* kProductPage =
    "https://play.google.com/store/apps/details?id=com.longshotgames.longshot";

// Builds the kit tree on top of the base fixture, which by itself leaves it out.
class CommonUITest : public kit_test::KitRootTest {
 protected:
  void SetUp() override {
    KitRootTest::SetUp();
    MakeKitRoot();
    // UI() follows this pointer unchecked, so a tree that failed to register has to stop the test
    // here.
    ASSERT_NE(CommonUI::Instance(), nullptr);
  }
  CommonUI& UI() { return *CommonUI::Instance(); }
  // The path must name an entity that carries a CautionScreen; the component is used without a
  // check.
  CautionScreen& Dialog(const char* name) { return *At(name).GetComponent<CautionScreen>(); }
};

TEST_F(CommonUITest, TheKitTreeIsKeptAcrossScenesAndFindsItsCommonUI) {
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_EQ(GameManager::Instance()->commonUI.Get(), &UI());
  // Entities in the persistent scene stay when the scene they were made in is unloaded.
  EXPECT_EQ(root->GetScene(), rt->Scenes().PersistentScene());
  EXPECT_FALSE(Device().RunInBackground());
  EXPECT_FALSE(GameManager::PlayedTodayGame());
  // The logo shows, the blind does not, and every dialog waits closed.
  EXPECT_TRUE(LogoScreen::Active());
  for (const char* name :
       {"Blind", "CautionScreen", "InternetCautionScreen", "RateAppScreen", "ExitScreen"})
    EXPECT_FALSE(Open(name)) << name;
  CommonUI::ShowBlind();
  EXPECT_TRUE(Open("Blind"));
  CommonUI::HideBlind();
  EXPECT_FALSE(Open("Blind"));
}

TEST_F(CommonUITest, TheBackKeyClosesTheDialogsInOrderThenAsksTheGameThenOpensTheQuitDialog) {
  // Counts how often the game is asked, which shows who took each key press.
  int backActions = 0;
  bool gameTakes = true;
  // The answer decides what follows: true means the game used the key, false leaves it to the kit.
  // The lambda refers to locals of this test and is taken out again further down.
  GameManager::BackButtonAction = [&] {
    ++backActions;
    return gameTakes;
  };

  CommonUI::ShowCautionScreen("Head", "Body");
  CommonUI::ShowInternetCautionScreen();
  // Both dialogs are open, and one press closes just one of them, the no-internet dialog before
  // the caution.
  PressBack();
  EXPECT_FALSE(Open("InternetCautionScreen"));
  EXPECT_TRUE(Open("CautionScreen"));
  PressBack();
  EXPECT_FALSE(Open("CautionScreen"));

  int notNow = 0;
  CommonUI::ShowRateAppScreen([&] { ++notNow; });
  EXPECT_TRUE(Open("RateAppScreen"));
  PressBack();
  EXPECT_FALSE(Open("RateAppScreen"));
  // Closing by the back key is not an answer, so the "not now" callback stays uncalled.
  EXPECT_EQ(notNow, 0);
  EXPECT_EQ(backActions, 0);

  // While the logo shows the quit dialog stays shut.
  PressBack();
  // The logo holds back the game's action as well as the quit dialog.
  EXPECT_EQ(backActions, 0);
  EXPECT_FALSE(Open("ExitScreen"));
  // 25 frames are 2.5 s, longer than the logo stays.
  for (int i = 0; i < 25; ++i) rt->Step();
  ASSERT_FALSE(LogoScreen::Active());

  // Nothing of the common UI open: the game's action, which takes the key.
  PressBack();
  // The game was asked and took the key, so the kit's own dialog must not open on top of it.
  EXPECT_EQ(backActions, 1);
  EXPECT_FALSE(Open("ExitScreen"));
  // The game leaves it: the kit's quit dialog opens, and the next press closes it
  // without asking the game.
  gameTakes = false;
  PressBack();
  EXPECT_EQ(backActions, 2);
  EXPECT_TRUE(Open("ExitScreen"));
  // The open quit dialog takes this press itself, so the count stays at 2.
  PressBack();
  EXPECT_EQ(backActions, 2);
  EXPECT_FALSE(Open("ExitScreen"));

  // Without an action the kit's default alone: open, close.
  GameManager::BackButtonAction = nullptr;
  PressBack();
  EXPECT_TRUE(Open("ExitScreen"));
  // The back key on the quit dialog means no: it closes the dialog and requests no quit.
  PressBack();
  EXPECT_FALSE(Open("ExitScreen"));
  EXPECT_FALSE(rt->QuitRequested());
}

TEST_F(CommonUITest, TheQuitDialogNamesTheProductAndItsYesQuitsTheApp) {
  CommonUI::ShowExitScreen();
  EXPECT_EQ(TextOf("ExitScreen/Panel/Head"), "Quit Alpha?");
  EXPECT_EQ(TextOf("ExitScreen/Panel/Body"), "Would you like to quit the game?");
  EXPECT_TRUE(Open("ExitScreen/Panel/No"));
  Click("ExitScreen/Panel/No");
  EXPECT_FALSE(Open("ExitScreen"));
  // Runs a frame before the check, so a quit requested late would show as well.
  rt->Step();
  EXPECT_FALSE(rt->QuitRequested());

  // The name is read when the dialog is shown, not once at the start, so the change appears in the
  // next head line.
  Device().SetProductName("Sniper & Spy");
  CommonUI::ShowExitScreen();
  EXPECT_EQ(TextOf("ExitScreen/Panel/Head"), "Quit Sniper & Spy?");
  rt->Settings().SetInt("StageIndex", 7);
  // The quit is requested within the click; no frame is needed in between.
  Click("ExitScreen/Panel/OK");
  EXPECT_TRUE(rt->QuitRequested());
  // Settings written just before the quit are still readable after it.
  EXPECT_EQ(rt->Settings().GetInt("StageIndex"), 7);
}

TEST_F(CommonUITest, TheForcedUpdateDialogOpensTheStoreAndNeverStaysClosed) {
  CommonUI::ShowForceUpdateScreen();
  EXPECT_EQ(TextOf("CautionScreen/Panel/Head"), "New version available");
  EXPECT_EQ(TextOf("CautionScreen/Panel/Body"), "Please, update app to new version");
  // This dialog has no No button at all, so OK and the back key are the two ways to answer it.
  EXPECT_EQ(Dialog("CautionScreen").noButton.Get(), nullptr);

  Click("CautionScreen/Panel/OK");
  EXPECT_EQ(Device().OpenedUrls(), std::vector<std::string>{kProductPage});
  // OK opens the store page, yet the dialog is up again with the same texts, so the player cannot
  // get past it.
  EXPECT_TRUE(Open("CautionScreen"));
  EXPECT_EQ(TextOf("CautionScreen/Panel/Head"), "New version available");
  // Here the back key counts as OK: a second store page is opened, and the dialog stays.
  PressBack();
  EXPECT_EQ(Device().OpenedUrls(), (std::vector<std::string>{kProductPage, kProductPage}));
  EXPECT_TRUE(Open("CautionScreen"));
  EXPECT_EQ(TextOf("CautionScreen/Panel/Body"), "Please, update app to new version");
}

TEST_F(CommonUITest, CautionDialogsOpenWithTheirTextsAndCloseOnOk) {
  CommonUI::ShowCautionScreen("Saved", "Your progress is stored");
  EXPECT_TRUE(Open("CautionScreen"));
  EXPECT_EQ(TextOf("CautionScreen/Panel/Head"), "Saved");
  EXPECT_EQ(TextOf("CautionScreen/Panel/Body"), "Your progress is stored");
  // Shown with texts alone, the dialog has no callback to run, and OK simply closes it.
  Click("CautionScreen/Panel/OK");
  EXPECT_FALSE(Open("CautionScreen"));

  // The advert caution needs a network to say that adverts are missing.
  Device().SetInternetReachability(engine::NetworkReachability::NotReachable);
  CommonUI::ShowAdCautionScreen();
  // Offline the call is dropped without a word; it does not turn into the no-internet dialog.
  EXPECT_FALSE(Open("CautionScreen"));
  Device().SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  CommonUI::ShowAdCautionScreen();
  EXPECT_TRUE(Open("CautionScreen"));
  EXPECT_EQ(TextOf("CautionScreen/Panel/Head"), "Is there no advertising?");
  EXPECT_EQ(TextOf("CautionScreen/Panel/Body"), "Sorry, Ad inventory is missing");
  // Closes the advert caution, so the dialog opened next stands alone.
  Click("CautionScreen/Panel/OK");

  // The no-internet dialog shows its template's own message, with OK only.
  CommonUI::ShowInternetCautionScreen();
  EXPECT_TRUE(Open("InternetCautionScreen"));
  EXPECT_EQ(TextOf("InternetCautionScreen/Panel/Title"), "No internet connection");
  EXPECT_EQ(Dialog("InternetCautionScreen").noButton.Get(), nullptr);
  Click("InternetCautionScreen/Panel/OK");
  EXPECT_FALSE(Open("InternetCautionScreen"));
}

// Uses the quit dialog because, unlike the two caution dialogs, its template has a No button to
// show and hide.
TEST_F(CommonUITest, ShowHidesMissingTextsAndKeepsCallbacksTheLaterShowDoesNotSet) {
  CautionScreen& dialog = Dialog("ExitScreen");
  std::vector<std::string> calls;
  // An empty string hides its text object, and the last argument false hides the No button.
  dialog.Show(
      "", "", [&] { calls.push_back("ok1"); }, [&] { calls.push_back("no1"); }, false);
  EXPECT_FALSE(At("ExitScreen/Panel/Head").IsActiveSelf());
  EXPECT_FALSE(At("ExitScreen/Panel/Body").IsActiveSelf());
  EXPECT_FALSE(At("ExitScreen/Panel/No").IsActiveSelf());

  // The objects hidden by the show before have to come back when they are needed again; the empty
  // body stays hidden.
  dialog.Show(
      "Head", "", nullptr, [&] { calls.push_back("no1"); }, true);
  EXPECT_TRUE(At("ExitScreen/Panel/Head").IsActiveSelf());
  EXPECT_FALSE(At("ExitScreen/Panel/Body").IsActiveSelf());
  EXPECT_TRUE(At("ExitScreen/Panel/No").IsActiveSelf());
  // Show(ok) stores OK only: the No callback stays, and so do the texts.
  dialog.Show([&] { calls.push_back("ok2"); });
  EXPECT_EQ(TextOf("ExitScreen/Panel/Head"), "Head");
  // Runs the No callback stored two shows earlier and adds "no1". The OK callback set by the
  // latest show is not run.
  Click("ExitScreen/Panel/No");
  // Passing null for No clears the stored callback, whereas leaving the argument out keeps it.
  dialog.Show([&] { calls.push_back("ok3"); }, nullptr);
  Click("ExitScreen/Panel/OK");
  Click("ExitScreen/Panel/No");
  // "ok2" is missing because the third callback replaced it before OK was clicked, and the last
  // click on No finds nothing to run.
  EXPECT_EQ(calls, (std::vector<std::string>{"no1", "ok3"}));
  // The parameterless Show and the back key do nothing on this dialog.
  static_cast<BaseScreen&>(dialog).Show();
  dialog.OnClickBackButton();
  EXPECT_FALSE(Open("ExitScreen"));
}

TEST_F(CommonUITest, TheLogoEndsAfterItsRealTimeWithTheGameStoppedAndRestoresTheSound) {
  // The kit root's sound manager starts silent, as at launch.
  rt->Settings().SetFloat("VolumeLoop", 0.8f);
  ASSERT_NE(SoundManager::Instance(), nullptr);
  engine::AudioSource* loop = SoundManager::Instance()->loopAudioSource.Get();
  ASSERT_NE(loop, nullptr);
  rt->Step();
  // The volume in the settings is 0.8, but the loop stays silent while the logo shows.
  EXPECT_EQ(loop->GetVolume(), 0);

  std::vector<std::string> order;
  // Checks the volume inside the callback: the sound has to be restored before the game is told
  // that the logo has ended.
  GameManager::EndLogoScreenAction = [&] {
    order.push_back("end");
    EXPECT_FLOAT_EQ(loop->GetVolume(), 0.8f);
  };
  // Stops game time, so the logo can end only if it counts real time.
  GameManager::Pause(true);
  EXPECT_EQ(rt->GetTime().timeScale, 0);
  const double gameTime = rt->GetTime().time;
  // The logo started its wait in the first frame; 0.1 s per frame.
  for (int i = 0; i < 18; ++i) rt->Step();
  // 1.8 s after the frame that started the wait the logo still shows. Three more frames make 2.1 s
  // and take it past its end.
  EXPECT_TRUE(LogoScreen::Active());
  EXPECT_TRUE(order.empty());
  for (int i = 0; i < 3; ++i) rt->Step();
  EXPECT_FALSE(LogoScreen::Active());
  EXPECT_EQ(order, std::vector<std::string>{"end"});
  // All of this happened without game time moving at all.
  EXPECT_EQ(rt->GetTime().time, gameTime);
  // Three more seconds show that the end is reported once and not again.
  for (int i = 0; i < 30; ++i) rt->Step();
  EXPECT_EQ(order.size(), 1u);
}

TEST_F(CommonUITest, ASecondCommonUIDeactivatesItselfAndLeavesTheFirstRegistered) {
  CommonUI* first = &UI();
  // Loads the common UI's own template, so the copy is as complete as the registered one.
  auto again = rt->GetResources().LoadTemplate("Prefabs/Kit/CommonUI");
  ASSERT_NE(again, nullptr);
  engine::Entity* copy = rt->Instantiate(*again);
  // The copy switches itself off while it is being created; no frame has to pass.
  EXPECT_FALSE(copy->IsActiveSelf());
  EXPECT_EQ(CommonUI::Instance(), first);
  // Its start-up must stop early enough that the second logo is not switched on.
  EXPECT_FALSE(copy->GetTransform().Find("LogoScreen")->GetEntity().IsActiveSelf());
  CommonUI::ShowCautionScreen("h", "b");
  // The static still reaches the first tree, where the dialog opens.
  EXPECT_TRUE(Open("CautionScreen"));
}

TEST_F(CommonUITest, CanvasPositionsAreOffsetsFromTheReferencesAnchorInCanvasUnits) {
  engine::Screen& screen = rt->Service<engine::Screen>();
  // A screen size with a point in pixels, the same point on the canvas and the canvas height that
  // results.
  struct Case {
    int width, height;
    engine::Vec2 screenPoint, canvasPos;
    float canvasHeight;
  };
  // The reference sits at the centre; the scaler matches a 1080 x 1920 reference.
  const Case cases[] = {
      {1080, 1920, {100, 200}, {-440, -760}, 1920},
      {540, 960, {100, 200}, {-340, -560}, 1920},
      {1080, 2340, {540, 1170}, {0, 0}, 2340},
  };
  // At 1080 x 1920 a pixel is a unit: 100 - 540 = -440 and 200 - 960 = -760. At 540 x 960 a pixel
  // is two units: 200 - 540 = -340 and 400 - 960 = -560. On the taller screen the width still
  // fits, so the canvas grows to 2340 and the point lies at its centre.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    screen.SetSize(c.width, c.height);
    EXPECT_FLOAT_EQ(CommonUI::CanvasHeight(), c.canvasHeight);
    const engine::Vec2 pos = CommonUI::GetCanvasPosByScreenPos(c.screenPoint);
    EXPECT_NEAR(pos.x, c.canvasPos.x, 0.05f);
    EXPECT_NEAR(pos.y, c.canvasPos.y, 0.05f);
    // The way back must return the pixels it started from, so both directions have to use the same
    // scale and anchor.
    const engine::Vec3 back = CommonUI::GetScreenPosByCanvasPos(pos);
    EXPECT_NEAR(back.x, c.screenPoint.x, 0.05f);
    EXPECT_NEAR(back.y, c.screenPoint.y, 0.05f);
  }
  EXPECT_EQ(CommonUI::CanvasScaler(), UI().GetEntity().GetComponent<engine::CanvasScaler>());

  // No main camera: (0, 0), and found once one exists.
  screen.SetSize(1080, 1920);
  // Without a camera there is nothing to project with; the answer is the zero vector and not an
  // error.
  EXPECT_EQ(CommonUI::WorldToCanvasPos({0, 0, 10}), engine::Vec2(0, 0));
  engine::Entity* eye = engine::Entity::Create("Eye");
  // The tag is what makes this camera the main one. It is found although the lookup before it
  // failed, so a failure must not be remembered.
  eye->SetTag("MainCamera");
  auto* camera = eye->AddComponent<engine::Camera>();
  const engine::Vec3 world(1, 2, 10);
  const engine::Vec3 projected = camera->WorldToScreenPoint(world);
  // Goes through the screen conversion checked above, so only the projection step is new here.
  const engine::Vec2 expected = CommonUI::GetCanvasPosByScreenPos({projected.x, projected.y});
  const engine::Vec2 got = CommonUI::WorldToCanvasPos(world);
  EXPECT_NEAR(got.x, expected.x, 0.05f);
  EXPECT_NEAR(got.y, expected.y, 0.05f);
  // The point lies to the right of the camera's axis, so a result stuck at zero cannot pass.
  EXPECT_GT(got.x, 0);

  // An element of another canvas, in the reference's coordinates; the reference goes home.
  engine::Entity* other = engine::Entity::Create("Other", true);
  // A canvas without a scaler: at this screen size its units match those of the common canvas, so
  // 300 and 400 need only the shift to the centre.
  other->AddComponent<engine::Canvas>();
  engine::Entity* element = engine::Entity::Create("Element", &other->GetTransform(), true);
  element->GetRectTransform()->SetAnchorMin({0, 0});
  element->GetRectTransform()->SetAnchorMax({0, 0});
  element->GetRectTransform()->SetAnchoredPosition({300, 400});
  const engine::Vec2 standard = CommonUI::GetStandardCanvasPos(*element->GetRectTransform());
  EXPECT_NEAR(standard.x, 300 - 540, 0.05f);
  EXPECT_NEAR(standard.y, 400 - 960, 0.05f);
  // The measurement moves the reference to the element; left there, it would falsify every later
  // conversion.
  EXPECT_EQ(UI().canvasPosReference->GetParent(), &UI().GetTransform());
}

TEST_F(CommonUITest, OnACameraCanvasScreenPointsAreProjectedToItsPlane) {
  rt->Service<engine::Screen>().SetSize(1080, 1920);
  engine::Entity* eye = engine::Entity::Create("UICamera");
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5);
  // The near plane lies behind the camera, and the range from -10 to 10 takes in the canvas plane
  // at distance 5.
  camera->SetNearClipPlane(-10);
  camera->SetFarClipPlane(10);
  // Away from the origin, so a conversion that ignored the camera's position would give a wrong
  // result.
  eye->GetTransform().SetPosition({30, 40, -3});
  engine::Canvas* canvas = UI().GetEntity().GetComponent<engine::Canvas>();
  canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
  canvas->SetWorldCamera(camera);
  canvas->SetPlaneDistance(5);
  // Has to match the canvas's render mode: it makes the conversion go through the camera.
  UI().useCameraSpace = true;
  // The canvas fills the camera's view, so a screen point lands where it does on an overlay.
  const engine::Vec2 pos = CommonUI::GetCanvasPosByScreenPos({100, 200});
  // The same values as for an overlay canvas of 1080 x 1920, 100 - 540 and 200 - 960.
  EXPECT_NEAR(pos.x, -440, 0.05f);
  EXPECT_NEAR(pos.y, -760, 0.05f);
}

TEST_F(CommonUITest, SocialPagesOpenOnlyWithAReachableInternetAndElseShowTheCaution) {
  // A social page by its static opener and the address that it must hand to the device.
  struct Page {
    const char* name;
    bool (*open)();
    const char* url;
  };
  const Page pages[] = {
      {"Facebook", &PublishManager::OpenFacebookPage, "https://www.facebook.com/longshotgames"},
      {"Instagram", &PublishManager::OpenInstagramPage, "https://www.instagram.com/longshotgames"},
      {"Twitter", &PublishManager::OpenTwitterPage, "https://twitter.com/longshotgames"},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    // The record of opened pages adds up, so it is emptied before each page.
    Device().ClearOpenedUrls();
    Device().SetInternetReachability(engine::NetworkReachability::NotReachable);
    // Offline the opener answers false, opens nothing and shows the dialog instead.
    EXPECT_FALSE(page.open());
    EXPECT_TRUE(Device().OpenedUrls().empty());
    EXPECT_TRUE(Open("InternetCautionScreen"));
    // Closed here, or the check after the successful opening would find the dialog left over from
    // this attempt.
    Click("InternetCautionScreen/Panel/OK");
    Device().SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(page.open());
    EXPECT_EQ(Device().OpenedUrls(), std::vector<std::string>{page.url});
    EXPECT_FALSE(Open("InternetCautionScreen"));
  }
  Device().ClearOpenedUrls();
  Device().SetInternetReachability(engine::NetworkReachability::NotReachable);
  // Returns nothing, so the refusal shows only in the dialog and in the record below, which has no
  // policy page.
  PublishManager::OpenPolicyPage();
  EXPECT_TRUE(Open("InternetCautionScreen"));
  // The store pages are opened whatever the network.
  PublishManager::OpenProductPage();
  // Still offline: the two store pages are recorded in the order of the calls.
  PublishManager::OpenDeveloperStore();
  EXPECT_EQ(Device().OpenedUrls(),
            (std::vector<std::string>{
                kProductPage, "https://play.google.com/store/apps/dev?id=0000000000000000000"}));
  // A local network counts as reachable just as a carrier network does above.
  Device().SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  PublishManager::OpenPolicyPage();
  EXPECT_EQ(Device().OpenedUrls().back(), "https://www.longshot-games.example/privacy");
}

TEST_F(CommonUITest, PauseStopsScaledTimeWhileRealTimeWaitsGoOn) {
  std::vector<std::string> done;
  // A routine made from a capturing lambda uses the lambda's captures after each wait, so the
  // lambda has to outlive it. Both are therefore named locals that last until the end of the test.
  auto scaled = [&]() -> engine::Routine {
    co_await engine::WaitSeconds{0.5f};
    done.push_back("scaled");
  };
  auto real = [&]() -> engine::Routine {
    co_await engine::WaitRealSeconds{0.5f};
    done.push_back("real");
  };
  GameManager::Pause(true);
  EXPECT_TRUE(GameManager::Pause());
  // The answer tells whether the task could be started; the game manager's instance has to exist
  // for that.
  EXPECT_TRUE(GameManager::StartStaticTask(scaled()));
  EXPECT_TRUE(GameManager::StartStaticTask(real()));
  const double before = rt->GetTime().time;
  // One second of real time, twice what the real wait needs, while the scaled wait stays where it
  // was.
  for (int i = 0; i < 10; ++i) rt->Step();
  EXPECT_EQ(done, std::vector<std::string>{"real"});
  EXPECT_EQ(rt->GetTime().time, before);
  GameManager::Pause(false);
  EXPECT_EQ(rt->GetTime().timeScale, 1);
  // 0.7 s of running time covers the scaled wait's 0.5 s, which begins to count only now.
  for (int i = 0; i < 7; ++i) rt->Step();
  EXPECT_EQ(done, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(CommonUITest, TheDialogsTakeRealTapsOnceTheLogoHasGone) {
  // Taps are sent through the event system, so what lies on top decides who gets them; this test
  // has to provide one.
  engine::Entity::Create("EventSystem")->AddComponent<engine::EventSystem>();
  CommonUI::ShowExitScreen();
  rt->Step();
  // The logo lies over everything while it shows.
  Tap("ExitScreen/Panel/No");
  // The tap on No was caught by the logo, so the dialog below is still open.
  EXPECT_TRUE(Open("ExitScreen"));
  for (int i = 0; i < 25; ++i) rt->Step();
  ASSERT_FALSE(LogoScreen::Active());
  Tap("ExitScreen/Panel/No");
  EXPECT_FALSE(Open("ExitScreen"));

  // Four stars, then submit: the store page.
  CommonUI::ShowRateAppScreen(nullptr);
  rt->Step();
  Tap("RateAppScreen/RateAppBox/Submit");
  // Submitting without a chosen star does nothing, and the dialog stays open for the taps that
  // follow.
  EXPECT_TRUE(Device().OpenedUrls().empty());
  Tap("RateAppScreen/RateAppBox/Stars/Star4");
  Tap("RateAppScreen/RateAppBox/Submit");
  EXPECT_EQ(Device().OpenedUrls(), std::vector<std::string>{kProductPage});
  // A submitted rating opens the store page and also closes the dialog.
  EXPECT_FALSE(Open("RateAppScreen"));

  CommonUI::ShowExitScreen();
  rt->Step();
  Tap("ExitScreen/Panel/OK");
  EXPECT_TRUE(rt->QuitRequested());
}

TEST_F(CommonUITest, ThePlatformsQuitRequestIsAnsweredYes) {
  // The return value is the app's answer to the platform, and agreeing also marks the runtime as
  // quitting.
  EXPECT_TRUE(Device().RequestQuitFromPlatform());
  EXPECT_TRUE(rt->QuitRequested());
}

using KitTreeLifetimeTest = kit_test::KitRootTest;

// Works from the base fixture, since the tree has to be made inside a scene that can be unloaded
// afterwards.
TEST_F(KitTreeLifetimeTest, TheKitTreeOutlivesTheSceneItWasMadeInAndASecondOneStepsAside) {
  engine::Scene level = rt->Scenes().CreateScene("Level");
  // New entities go into the active scene, so the level has to be active before the tree is made.
  ASSERT_TRUE(rt->Scenes().SetActiveScene(level));
  engine::Entity* first = MakeKitRoot();
  ASSERT_NE(first, nullptr);
  engine::Entity* second = MakeKitRoot();
  // The second tree finds the first one registered and switches itself off.
  EXPECT_FALSE(second->IsActiveSelf());
  EXPECT_EQ(&GameManager::Instance()->GetEntity(), first);
  // Destroying the spare must not clear the registration that belongs to the first.
  rt->Destroy(second);
  ASSERT_NE(rt->Scenes().UnloadSceneAsync(level), nullptr);
  // Unloading is asynchronous; these frames let it and the destruction finish before the instances
  // are checked.
  for (int i = 0; i < 3; ++i) rt->Step();
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_EQ(&GameManager::Instance()->GetEntity(), first);
  ASSERT_NE(CommonUI::Instance(), nullptr);
  EXPECT_TRUE(CommonUI::Instance()->GetEntity().IsActiveInHierarchy());
  // The device facts measure against the common canvas once it is there.
  EXPECT_GT(DeviceManager::ConvertScreenToCanvas(100), 0);
}

TEST_F(KitTreeLifetimeTest, PreloadObjectsAreOnFromCreationToTheFirstFrame) {
  engine::Entity* e = engine::Entity::Create("CommonUI", true);
  // Off while the parts are put together, because the common UI reads its fields when it is
  // activated.
  e->SetActive(false);
  engine::Entity* preload = engine::Entity::Create("Preload", &e->GetTransform());
  // Preload and logo start switched off and the blind switched on, so each check after the
  // activation sees a change.
  preload->SetActive(false);
  engine::Entity* logo = engine::Entity::Create("Logo", &e->GetTransform(), true);
  logo->SetActive(false);
  engine::Entity* blind = engine::Entity::Create("Blind", &e->GetTransform(), true);
  auto* ui = e->AddComponent<CommonUI>();
  ui->preloadObjects.emplace_back(preload);
  ui->logoScreen = logo->AddComponent<LogoScreen>();
  ui->blind = blind;
  // Activation does the switching at once, before a frame runs.
  e->SetActive(true);
  EXPECT_TRUE(preload->IsActiveSelf());
  EXPECT_TRUE(logo->IsActiveSelf());
  EXPECT_FALSE(blind->IsActiveSelf());
  rt->Step();
  // Preloaded objects get just the time until the first frame, whereas the logo stays on for its
  // own wait.
  EXPECT_FALSE(preload->IsActiveSelf());
  EXPECT_TRUE(LogoScreen::Active());
}

// Nothing of the kit's tree exists: the statics answer nothing and change nothing.
class NoKitTreeTest : public kit_test::KitRootTest {};

TEST_F(NoKitTreeTest, TheStaticsDoNothingWithoutTheirInstances) {
  // The calls below mean something only if no instance is left over from an earlier test.
  ASSERT_EQ(CommonUI::Instance(), nullptr);
  ASSERT_EQ(GameManager::Instance(), nullptr);
  ASSERT_EQ(PublishManager::Instance(), nullptr);
  engine::LogCapture log;
  // The calls that return nothing have to pass without following the missing instance.
  CommonUI::ShowBlind();
  CommonUI::HideBlind();
  CommonUI::ShowCautionScreen("h", "b");
  CommonUI::ShowAdCautionScreen();
  CommonUI::ShowInternetCautionScreen();
  CommonUI::ShowForceUpdateScreen();
  CommonUI::ShowRateAppScreen(nullptr);
  CommonUI::ShowExitScreen();
  // The queries answer with null or zero values, so a caller can go on before the tree exists.
  EXPECT_EQ(CommonUI::CanvasScaler(), nullptr);
  EXPECT_EQ(CommonUI::CanvasHeight(), 0);
  EXPECT_EQ(CommonUI::RectSize(), engine::Vec2(0));
  EXPECT_EQ(CommonUI::Size(), engine::Vec2(0));
  EXPECT_EQ(CommonUI::WorldToCanvasPos({1, 2, 3}), engine::Vec2(0));
  EXPECT_EQ(CommonUI::CanvasToWorldPos({1, 2}), engine::Vec3(0));
  EXPECT_EQ(CommonUI::GetCanvasPosByScreenPos({1, 2}), engine::Vec2(0));
  // The element itself is valid, so the zero answer comes from the missing common UI and not from
  // a bad argument.
  engine::Entity* e = engine::Entity::Create("E", true);
  EXPECT_EQ(CommonUI::GetStandardCanvasPos(*e->GetRectTransform()), engine::Vec2(0));
  EXPECT_FALSE(LogoScreen::Active());

  EXPECT_FALSE(PublishManager::OpenFacebookPage());
  EXPECT_FALSE(PublishManager::OpenInstagramPage());
  EXPECT_FALSE(PublishManager::OpenTwitterPage());
  PublishManager::OpenPolicyPage();
  PublishManager::OpenProductPage();
  PublishManager::OpenDeveloperStore();
  // Even the store pages, which need no network, are not opened without the publish manager that
  // the statics work through.
  EXPECT_TRUE(Device().OpenedUrls().empty());
  EXPECT_EQ(PublishManager::Domain(), "");
  EXPECT_EQ(PublishManager::SupportMail(), "");

  // With no instance to run on, the routine is refused and the caller learns it from the false.
  EXPECT_FALSE(GameManager::StartStaticTask([]() -> engine::Routine { co_return; }()));
  // The back key with nothing to take it.
  PressBack();
  // With neither dialogs nor a game to ask, the key must not fall through to a quit.
  EXPECT_FALSE(rt->QuitRequested());
}

}  // namespace
