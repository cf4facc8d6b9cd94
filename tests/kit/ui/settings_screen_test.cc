/*
 * Tests the settings screen through simulated taps, its item button through direct calls, and its
 * social links against a fake device. The first fixture builds a whole overlay in code, with the
 * sound manager, event system, canvas and buttons, so that a tap travels from the input service to
 * the screen. The screen stays inactive until its fields are filled. The links test uses the kit
 * root fixture instead, because opening a page depends on the publisher's settings and on the
 * caution screen.
 */
#include "kit/ui/settings_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/services/register_sound.h"
#include "kit/services/sound_manager.h"
#include "kit/ui/kit_root.h"
#include "kit/ui/register_ui.h"
#include "platform/audio/audio_system.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using namespace kit;

namespace {

using engine::Entity;
using engine::Vec2;

// A 540 x 960 overlay: the "Blind" over the whole screen, and a 300 x 400 panel in
// the middle (y 280 to 680) with the back button at its top and the sound switch
// in its centre.
constexpr Vec2 kBackground{50, 50};
// The panel spans x 120 to 420, so the background point at x 50 is left of it, while y 300 here is
// 20 units above the panel's lower edge.
constexpr Vec2 kPanel{270, 300};
constexpr Vec2 kSoundSwitch{270, 480};
// The back button is placed 150 above the panel's centre: 480 + 150 = 630.
constexpr Vec2 kBack{270, 630};

class SettingsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/sound";
    o.clock = std::make_shared<engine::ManualClock>(1.0 / 30);
    o.readBuildList = false;
    rt = std::make_unique<engine::Runtime>(std::move(o));
    // The types are registered before the sound manager's template is loaded, as the template is
    // made of them.
    engine::RegisterEngineComponents(*rt);
    RegisterSoundManagerComponents(rt->Types());
    RegisterCommonUiComponents(rt->Types());
    rt->Service<engine::Screen>().SetSize(540, 960);
    auto sounds = rt->GetResources().LoadTemplate("Prefabs/SoundManager");
    ASSERT_TRUE(sounds);
    rt->Instantiate(*sounds);
    Entity::Create("EventSystem")->AddComponent<engine::EventSystem>();
    rt->Run(48);  // the sound table's clips arrive

    // The two sprites are told apart by pointer only, so their size and rectangle do not matter to
    // the tests.
    on = engine::Sprite::Create(engine::Texture2D::Create(2, 2), {0, 0, 1, 1});
    off = engine::Sprite::Create(engine::Texture2D::Create(2, 2), {1, 0, 1, 1});

    Entity* canvas = Entity::Create("Canvas", true);
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    Entity* e = Entity::Create("Settings", &canvas->GetTransform(), true);
    Stretch(*e);
    // Kept inactive until the buttons, image and sprites are assigned, so that the screen finds
    // them in place when it is activated at the end.
    e->SetActive(false);
    screen = e->AddComponent<SettingsScreen>();
    // The blind is made before the panel, so it lies behind it, and a tap inside the panel does
    // not count as one on the background.
    Stretch(Element("Blind", *e));
    Entity& panel = Element("Panel", *e, {0, 0}, {300, 400});
    screen->BackButton = Button(Element("Back", panel, {0, 150}, {100, 60}));
    Entity& sound = Element("Sound", panel, {0, 0}, {100, 60});
    screen->SoundButton = Button(sound);
    // The icon is a child of the switch with an Image of its own, separate from the Image that
    // Element puts on the button.
    screen->SoundImage = Element("Icon", sound, {0, 0}, {40, 40}).GetComponent<engine::Image>();
    screen->SoundOn = engine::Ref<engine::Sprite>(on);
    screen->SoundOff = engine::Ref<engine::Sprite>(off);
    screen->FacebookButton = Button(Element("Facebook", panel, {-100, -150}, {60, 60}));
    screen->InstagramButton = Button(Element("Instagram", panel, {0, -150}, {60, 60}));
    screen->TwitterButton = Button(Element("Twitter", panel, {100, -150}, {60, 60}));
    e->SetActive(true);
    rt->Step();
  }
  // Ends the runtime while the sprites are still held. Members are destroyed in reverse order, so
  // without this on and off would be released before it.
  void TearDown() override { rt.reset(); }

  // The position is measured from the parent's centre. Each element gets an Image, which gives the
  // event system something to hit.
  static Entity& Element(const char* name, Entity& parent, Vec2 at = {0, 0}, Vec2 size = {0, 0}) {
    Entity* e = Entity::Create(name, &parent.GetTransform(), true);
    e->GetRectTransform()->SetAnchoredPosition(at);
    e->GetRectTransform()->SetSizeDelta(size);
    e->AddComponent<engine::Image>();
    return *e;
  }
  static void Stretch(Entity& e) {
    e.GetRectTransform()->SetAnchorMin({0, 0});
    e.GetRectTransform()->SetAnchorMax({1, 1});
    e.GetRectTransform()->SetSizeDelta({0, 0});
  }
  static engine::Ref<engine::Button> Button(Entity& e) {
    return engine::Ref<engine::Button>(e.AddComponent<engine::Button>());
  }

  // Press and release both fall before the one step, so a tap is handled within a single frame.
  void Tap(Vec2 at) {
    engine::Input& input = rt->Service<engine::Input>();
    input.PressMouse(0, at);
    input.ReleaseMouse(0, at);
    rt->Step();
  }
  // Looks at the entity's own active flag, because closing the screen deactivates the entity and
  // does not destroy it.
  bool Shown() const { return screen->GetEntity().IsActiveSelf(); }
  // Counts the "Click" plays in the whole event log, including those from before the test body, so
  // callers compare with an earlier count.
  int Clicks() const {
    int n = 0;
    for (const engine::PlayEvent& e : rt->Service<engine::AudioSystem>().Events())
      n += e.clip == "Click";
    return n;
  }
  engine::Sprite* Icon() const { return screen->SoundImage->GetSprite(); }

  std::unique_ptr<engine::Runtime> rt;
  SettingsScreen* screen = nullptr;
  std::shared_ptr<engine::Sprite> on, off;
};

TEST_F(SettingsScreenTest, ATapOnTheDimmedBackgroundClosesButOneOnThePanelDoesNot) {
  Tap(kPanel);
  EXPECT_TRUE(Shown());
  Tap(kBackground);
  EXPECT_FALSE(Shown());
  screen->Show();
  Tap(kBack);
  EXPECT_FALSE(Shown());
  screen->Show();
  // Only the frame of the press counts: a finger held down does not close it again.
  engine::Input& input = rt->Service<engine::Input>();
  // The press lands on the panel, and the pointer is then dragged to the background and released
  // there, with a step after each move. The screen stays open because the press itself was inside.
  input.PressMouse(0, kPanel);
  rt->Step();
  input.MoveMouse(kBackground);
  rt->Step();
  input.ReleaseMouse(0, kBackground);
  rt->Step();
  EXPECT_TRUE(Shown());
}

TEST_F(SettingsScreenTest, TheSoundSwitchTogglesTheLoopMuteAndClicksOnlyWhenUnmuting) {
  // A baseline for the clicks: muting must leave the count as it is, and unmuting must add exactly
  // one.
  const int clicks = Clicks();
  EXPECT_EQ(Icon(), nullptr) << "the template's look until the switch is used";
  Tap(kSoundSwitch);
  EXPECT_TRUE(SoundManager::MuteLoop());
  // The mute state is also written to the runtime's settings, as 1 for muted and 0 for unmuted.
  EXPECT_EQ(rt->Settings().GetInt("MuteLoop"), 1);
  EXPECT_EQ(Icon(), off.get());
  EXPECT_EQ(Clicks(), clicks);
  Tap(kSoundSwitch);
  EXPECT_FALSE(SoundManager::MuteLoop());
  EXPECT_EQ(rt->Settings().GetInt("MuteLoop"), 0);
  EXPECT_EQ(Icon(), on.get());
  EXPECT_EQ(Clicks(), clicks + 1);
  EXPECT_TRUE(Shown());
}

TEST(SettingsButtonTest, InitSetsIconLabelAndColoursAndAddsTheClickToEarlierListeners) {
  engine::Runtime rt;
  engine::RegisterEngineComponents(rt);
  Entity* e = Entity::Create("Item", true);
  // The entity has no canvas or event system around it; Init and the click are called directly, so
  // neither is needed.
  auto* item = e->AddComponent<SettingsButton>();
  item->iconImage = Entity::Create("Icon", &e->GetTransform(), true)->AddComponent<engine::Image>();
  item->nameText = Entity::Create("Name", &e->GetTransform(), true)->AddComponent<engine::Text>();
  item->button = e->AddComponent<engine::Button>();
  std::vector<std::string> calls;
  item->button->onClick.AddListener([&] { calls.push_back("earlier"); });
  // These local pointers keep the sprites alive, since the button is only handed raw pointers to
  // them.
  auto icon = engine::Sprite::Create(engine::Texture2D::Create(1, 1), {0, 0, 1, 1});
  auto other = engine::Sprite::Create(engine::Texture2D::Create(1, 1), {0, 0, 1, 1});
  const engine::Color iconColor{1, 0, 0, 1}, textColor{0, 0, 1, 0.5f};
  item->Init(
      "Sound", icon.get(), [&] { calls.push_back("init"); }, iconColor, textColor);
  EXPECT_EQ(item->iconImage->GetSprite(), icon.get());
  EXPECT_EQ(item->iconImage->GetColor(), iconColor);
  EXPECT_EQ(item->nameText->GetText(), "Sound");
  EXPECT_EQ(item->nameText->GetColor(), textColor);
  // Init adds its callback behind listeners that are already there, so one click runs "earlier"
  // first and "init" second.
  item->button->onClick.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"earlier", "init"}));
  // The icon can be exchanged later without calling Init again, which would take the label,
  // colours and callback once more.
  item->SetIcon(other.get());
  EXPECT_EQ(item->iconImage->GetSprite(), other.get());
}

// The social links need the publisher's settings and the common no-internet caution.
class SettingsScreenLinksTest : public kit_test::KitRootTest {};

TEST_F(SettingsScreenLinksTest, ThePageButtonsOpenTheSocialPagesOrTheCaution) {
  MakeKitRoot();
  rt->Step();
  Entity* e = Entity::Create("Settings", true);
  e->SetActive(false);
  auto* screen = e->AddComponent<SettingsScreen>();
  // Makes a child with nothing but a Button. The back button and the sound fields are left unset,
  // so the screen has to accept activation without them.
  auto button = [&](const char* name) {
    return engine::Ref<engine::Button>(
        Entity::Create(name, &e->GetTransform(), true)->AddComponent<engine::Button>());
  };
  screen->FacebookButton = button("Facebook");
  screen->InstagramButton = button("Instagram");
  screen->TwitterButton = button("Twitter");
  e->SetActive(true);
  screen->FacebookButton->onClick.Invoke();
  screen->InstagramButton->onClick.Invoke();
  screen->TwitterButton->onClick.Invoke();
  // The list is compared in order, so each button is tied to its own page and each click opens
  // exactly one.
  EXPECT_EQ(Device().OpenedUrls(),
            (std::vector<std::string>{"https://www.facebook.com/longshotgames",
                                      "https://www.instagram.com/longshotgames",
                                      "https://twitter.com/longshotgames"}));
  // Opening a page leaves the settings screen open.
  EXPECT_TRUE(e->IsActiveSelf());
  Device().SetInternetReachability(engine::NetworkReachability::NotReachable);
  screen->TwitterButton->onClick.Invoke();
  EXPECT_TRUE(Open("InternetCautionScreen"));
  // With no network the caution takes the place of the page, so the count stays at the three
  // opened before.
  EXPECT_EQ(Device().OpenedUrls().size(), 3u);
}

}  // namespace
