/*
 * Simulates pointer presses on a button and checks the scale, shadows, colour, click sound and
 * vibration that its press feedback produces. The fixture builds a runtime on a manual clock with
 * a canvas and one button, and each test adds the feedback component after that. Input takes
 * effect on the next step, and results are read from the components, the audio event list and the
 * device's vibration count. Both tallies add up over a test, so checks after a release include
 * what the press caused.
 */
#include "kit/animation/ui_button_animation.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>

#include "kit/animation/register.h"
#include "kit/services/device_manager.h"
#include "kit/services/register_access_device.h"
#include "kit/services/register_sound.h"
#include "kit/services/sound_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/register_engine.h"
#include "platform/scene/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/image.h"
#include "platform/ui/shadow.h"
#include "platform/ui/ui_input.h"

using namespace kit;

namespace engine::test {
namespace {

// Frames of 1/32 s: the 0.1 s press takes four steps.
constexpr double kFrame = 1.0 / 32;
// The middle of the 540 by 960 screen set in SetUp, where the button is hit; a new screen size has
// to move this point too.
constexpr Vec2 kCentre{270, 480};

class ButtonPress : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<ManualClock>(kFrame);
    RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/sound";
    o.clock = clock;
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
    // Registration comes before the prefab and the entities, because the runtime must know the
    // component types it is to build from a template.
    RegisterEngineComponents(*rt);
    RegisterSoundManagerComponents(rt->Types());
    RegisterAccessDeviceComponents(rt->Types());
    RegisterAnimationComponents(rt->Types(), rt->Methods());
    rt->Service<Screen>().SetSize(540, 960);

    auto sounds = rt->GetResources().LoadTemplate("Prefabs/SoundManager");
    ASSERT_TRUE(sounds);
    rt->Instantiate(*sounds);
    Entity::Create("Device")->AddComponent<DeviceManager>();
    Entity::Create("EventSystem")->AddComponent<EventSystem>();
    rt->Run(48);  // the sound table's clips arrive

    Entity* canvas = Entity::Create("Canvas", true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    // The rest scale differs in z and each shadow has its own distance, so a value restored from
    // the wrong axis or effect would fail the checks.
    Entity* e = Entity::Create("Play", &canvas->GetTransform(), true);
    e->GetRectTransform()->SetSizeDelta({200, 100});
    e->GetTransform().SetLocalScale({2, 2, 1});
    image = e->AddComponent<Image>();
    button = e->AddComponent<Button>();
    button->SetTargetGraphic(image);
    shadow = e->AddComponent<Shadow>();
    shadow->SetEffectDistance({4, -4});
    Entity* label = Entity::Create("Label", &e->GetTransform(), true);
    outline = label->AddComponent<Outline>();
    outline->SetEffectDistance({2, -2});
    Entity* hidden = Entity::Create("Hidden", &e->GetTransform(), true);
    hidden->SetActive(false);
    hiddenShadow = hidden->AddComponent<Shadow>();
    hiddenShadow->SetEffectDistance({8, -8});
  }
  void TearDown() override { rt.reset(); }

  // Adds the press feedback (the fields set before it is created).
  UIButtonAnimation* Animate(const std::function<void(UIButtonAnimation&)>& edit = {}) {
    Entity& e = button->GetEntity();
    // The entity is inactive while the component is added, so edit sets the fields before
    // activation.
    e.SetActive(false);
    auto* a = e.AddComponent<UIButtonAnimation>();
    if (edit) edit(*a);
    e.SetActive(true);
    return a;
  }
  // Only one frame runs, so checks right after a press see the shrink at its start, with the scale
  // still at rest.
  void Press() {
    UiInput::Of(*rt).Press(kPointerMouseLeft, kCentre);
    rt->Step();
  }
  void Release() {
    UiInput::Of(*rt).Release(kPointerMouseLeft, kCentre);
    rt->Step();
  }
  int Clicks() const {
    int n = 0;
    for (const PlayEvent& e : rt->Service<AudioSystem>().Events()) n += e.clip == "Click";
    return n;
  }
  int Vibrations() { return rt->Service<Device>().VibrateCount(); }
  Vec3 Scale() const { return button->GetTransform().GetLocalScale(); }

  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<Runtime> rt;
  Image* image = nullptr;
  Button* button = nullptr;
  Shadow* shadow = nullptr;
  Outline* outline = nullptr;
  Shadow* hiddenShadow = nullptr;
};

TEST_F(ButtonPress, PressShrinksAndPullsInTheShadowsThenReleaseSpringsBack) {
  Animate();
  int clicked = 0;
  button->onClick.AddListener([&] { ++clicked; });

  Press();
  EXPECT_EQ(Clicks(), 1) << "the kit's button sound on the press";
  EXPECT_EQ(Vibrations(), 1);
  EXPECT_EQ(rt->Service<Device>().LastVibrateMilliseconds(), 30);
  // Rest (2, 2, 1), pressed (1.95, 1.95, 0.95), in steps of a quarter of 0.1 s.
  const float steps[] = {0, 0.3125f, 0.625f, 0.9375f, 0.9375f, 0.9375f};
  // One frame is 0.03125 of 0.1 s, so k grows by 0.3125. After three frames it is 0.9375; a fourth
  // would pass 1, and the look stays at 0.9375. At k 0.3125 the scale's x is 1.984375 and the
  // button shadow's x is 2.75.
  for (float k : steps) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(Scale().x, 2 - 0.05f * k, 1e-6f);
    EXPECT_NEAR(Scale().z, 1 - 0.05f * k, 1e-6f);
    EXPECT_NEAR(shadow->GetEffectDistance().x, 4 * (1 - k), 1e-6f);
    EXPECT_NEAR(outline->GetEffectDistance().y, -2 * (1 - k), 1e-6f);
    EXPECT_EQ(hiddenShadow->GetEffectDistance(), Vec2(8, -8)) << "only active descendants";
    rt->Step();
  }

  // Release snaps back in a single frame without easing, and adds no sound or vibration because by
  // default the reaction plays on the press.
  Release();
  EXPECT_EQ(Scale(), Vec3(2, 2, 1));
  EXPECT_EQ(shadow->GetEffectDistance(), Vec2(4, -4));
  EXPECT_EQ(outline->GetEffectDistance(), Vec2(2, -2));
  EXPECT_EQ(clicked, 1) << "the button itself still clicks";
  EXPECT_EQ(Clicks(), 1);
  EXPECT_EQ(Vibrations(), 1);

  // A second press restarts the shrink from the rest scale.
  Press();
  rt->Step();
  EXPECT_NEAR(Scale().x, 2 - 0.05f * 0.3125f, 1e-6f);
  EXPECT_EQ(Clicks(), 2);
}

TEST_F(ButtonPress, TheReactionPlaysOnPressOrReleaseAsSwitched) {
  struct Case {
    bool onDown, sound, vibrate, userVibration;
    // The up columns are totals for the case: 1, 1, 1, 1 means one of each on the press and
    // nothing more on the release.
    int clicksDown, vibesDown, clicksUp, vibesUp;
  };
  const Case cases[] = {
      {true, true, true, true, 1, 1, 1, 1},  {false, true, true, true, 0, 0, 1, 1},
      {true, false, true, true, 0, 1, 0, 1}, {false, true, false, true, 0, 0, 1, 0},
      {true, true, true, false, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "on down " << c.onDown << ", sound " << c.sound
                                    << ", vibrate " << c.vibrate << ", switch " << c.userVibration);
    // An earlier component left in place would answer the same press and spoil the counts, so it
    // is destroyed and a frame run before the next is added.
    if (auto* old = button->GetEntity().GetComponent<UIButtonAnimation>()) rt->Destroy(old);
    rt->Step();
    rt->Service<AudioSystem>().ClearEvents();
    const int vibesBefore = Vibrations();
    DeviceManager::SetUseVibrate(c.userVibration);
    Animate([&c](UIButtonAnimation& a) {
      a.playReactionOnDown = c.onDown;
      a.playSound = c.sound;
      a.playVibrate = c.vibrate;
    });
    Press();
    EXPECT_EQ(Clicks(), c.clicksDown);
    EXPECT_EQ(Vibrations() - vibesBefore, c.vibesDown);
    Release();
    EXPECT_EQ(Clicks(), c.clicksUp);
    EXPECT_EQ(Vibrations() - vibesBefore, c.vibesUp);
  }
}

TEST_F(ButtonPress, ReleaseRestoresTheShadowsEvenWhenTheyWereNotPulledIn) {
  Animate([](UIButtonAnimation& a) {
    a.decreaseShadow = false;
    a.clickedShadowDist = {1, 1};
  });
  Press();
  rt->Run(3);
  EXPECT_EQ(shadow->GetEffectDistance(), Vec2(4, -4));
  EXPECT_LT(Scale().x, 2) << "the button still shrinks";
  // A distance changed during the press is lost at the release, which writes back the remembered
  // (4, -4).
  shadow->SetEffectDistance({9, 9});
  Release();
  EXPECT_EQ(shadow->GetEffectDistance(), Vec2(4, -4));
}

TEST_F(ButtonPress, StayClickedHoldsThePressedLookUntilReleased) {
  UIButtonAnimation* a = Animate();
  const ColorBlock colors = button->GetColors();
  image->SetColor({0.2f, 0.4f, 0.6f, 1});
  // No step runs before the checks: the full pressed look applies at once, without the 0.1 s
  // shrink.
  a->StayClicked();
  EXPECT_EQ(image->GetColor(), colors.pressedColor);
  EXPECT_EQ(Scale(), Vec3(1.95f, 1.95f, 0.95f));
  // The hold wins over anything else each frame.
  button->GetTransform().SetLocalScale({5, 5, 5});
  image->SetColor({1, 0, 0, 1});
  rt->Step();
  EXPECT_EQ(Scale(), Vec3(1.95f, 1.95f, 0.95f));
  EXPECT_EQ(image->GetColor(), colors.pressedColor);
  EXPECT_EQ(image->GetTransitionTint(), colors.normalColor) << "the button's own tint apart";

  // The image gets the button's normal colour, not the (0.2, 0.4, 0.6) it had before the hold.
  a->ReleaseClicked();
  EXPECT_EQ(image->GetColor(), colors.normalColor);
  EXPECT_EQ(Scale(), Vec3(2, 2, 1));
  rt->Run(3);
  EXPECT_EQ(Scale(), Vec3(2, 2, 1)) << "the hold has ended";
  EXPECT_EQ(image->GetColor(), colors.normalColor);
}

TEST_F(ButtonPress, ARestScaleOfOneGivesAPressedScaleOfNinetyFivePercent) {
  button->GetTransform().SetLocalScale({1, 1, 1});
  UIButtonAnimation* a = Animate();
  a->StayClicked();
  EXPECT_EQ(Scale(), Vec3(0.95f));
}

}  // namespace
}  // namespace engine::test
