/*
 * Builds a settings screen and single buttons out of entities in a test runtime, clicks them
 * through OnClick or real input, and checks the stored settings and the entities afterwards.
 * MakeView assembles the tree while it is switched off and activates it at the end. A click on an
 * option or a step button changes only memory; saving writes the settings that Config reads, and a
 * closed view is gone after the next Step. UserInterface::active is a static gate in front of the
 * clicks, so the fixture opens it before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

#include "framework/bgsound_behaviour.h"
#include "framework/config.h"
#include "framework/framework_fixture.h"
#include "gameplay/button_close.h"
#include "gameplay/button_hint.h"
#include "gameplay/button_next_stage.h"
#include "gameplay/button_register.h"
#include "gameplay/button_setting.h"
#include "gameplay/c_game.h"
#include "gameplay/config_option.h"
#include "gameplay/config_value.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/view_config.h"
#include "input/user_interface.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using namespace sniper;

namespace {

using namespace engine;

// A settings view made as its template would be: a root with the view, a save
// and a close button, and one option per key, each with an indicator child.
class SettingsView : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterButtonComponents(rt->Types());
    RegisterButtonMethods(rt->Methods());
    UserInterface::active = true;
  }
  // A test may leave the gate closed, and because it is static the next one would find its clicks
  // ignored.
  void TearDown() override {
    UserInterface::active = true;
    FrameworkTest::TearDown();
  }

  struct Option {
    const char* id;
    bool inverse;
  };
  // Parts are added while the root is inactive, so their start-up code runs only once inverse,
  // m_on and the whole tree are in place; the buttons can then find the view. Option pointers are
  // appended, so a test that builds a second view has to clear options first.
  void MakeView(std::initializer_list<Option> options) {
    root = Entity::Create("SettingsScreen", true);
    root->SetActive(false);
    view = root->AddComponent<ViewConfig>();
    viewRef = view;
    for (const Option& o : options) {
      Entity* e = Entity::Create(o.id, &root->GetTransform(), true);
      auto* option = e->AddComponent<ConfigOption>();
      option->inverse = o.inverse;
      option->m_on = Entity::Create("On", &e->GetTransform(), true);
      this->options.push_back(option);
    }
    save = Entity::Create("Save", &root->GetTransform(), true)->AddComponent<ButtonSetting>();
    close = Entity::Create("Close", &root->GetTransform(), true)->AddComponent<ButtonClose>();
    if (more) more(root);
    root->SetActive(true);
  }
  // Adds further parts to the view before it is shown.
  std::function<void(Entity*)> more;
  bool Shown(int i) { return options[i]->m_on->IsActiveSelf(); }
  bool ViewGone() { return !viewRef; }

  Entity* root = nullptr;
  ViewConfig* view = nullptr;
  Ref<ViewConfig> viewRef;  // taken while the view lives; reads empty once it is gone
  std::vector<ConfigOption*> options;
  ButtonSetting* save = nullptr;
  ButtonClose* close = nullptr;
};

TEST_F(SettingsView, OptionsStartFromTheStoredValuesAndShowTheirIndicators) {
  EXPECT_TRUE(Config::IsBgsound());
  EXPECT_TRUE(Config::IsSound());
  EXPECT_TRUE(Config::IsVibrate());
  // Stored before the view is built, because the options take their state from the settings when
  // the view is shown.
  rt->Settings().SetInt("NotVibration", 1);
  MakeView({{"NotBgsound", false}, {"NotSound", true}, {"NotVibration", false}});

  ASSERT_EQ(view->Options.size(), 3u);
  EXPECT_EQ(save->View(), view);
  EXPECT_EQ(close->View(), view);
  // The keys are negative, so on means the feature is off: NotVibration stored as 1 gives on =
  // true and IsVibrate() false. NotSound is false with inverse set, and false != true shows its
  // indicator.
  struct Expect {
    bool on, shown;
  };
  // New player for the first two keys: on false; the indicator shows when on != inverse.
  const Expect expected[] = {{false, false}, {false, true}, {true, true}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(options[i]->Is(), expected[i].on) << options[i]->ID();
    EXPECT_EQ(Shown(i), expected[i].shown) << options[i]->ID();
  }
  EXPECT_FALSE(Config::IsVibrate());
}

TEST_F(SettingsView, SavingStoresEachOptionAndClosesTheView) {
  MakeView({{"NotBgsound", false}, {"NotSound", false}});
  options[0]->OnClick();
  options[0]->OnClick();  // back to what it was
  options[1]->OnClick();
  EXPECT_TRUE(Shown(1));
  EXPECT_FALSE(rt->Settings().HasKey("NotSound")) << "nothing is stored before saving";

  save->OnClick();
  // The fallback of -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(rt->Settings().GetInt("NotBgsound", -1), 0);
  EXPECT_EQ(rt->Settings().GetInt("NotSound", -1), 1);
  EXPECT_FALSE(Config::IsSound());
  EXPECT_EQ(rt->Settings().GetInt("UseVibrate", -1), 1);
  rt->Step();
  EXPECT_TRUE(ViewGone());
}

TEST_F(SettingsView, EscapeOrRightMouseClosesWithoutSaving) {
  for (bool escape : {true, false}) {
    // The pointers of the previous round lead to a removed view, and MakeView would append behind
    // them, leaving options[0] stale.
    options.clear();
    MakeView({{"NotSound", false}});
    rt->Step();
    options[0]->OnClick();
    Input& input = rt->Service<Input>();
    if (escape) {
      // Press and release both come before one Step, so a tap shorter than a frame still has to
      // close the view.
      input.KeyDown(KeyCode::Escape);
      input.KeyUp(KeyCode::Escape);
    } else {
      input.PressMouse(1, {10, 10});
      input.ReleaseMouse(1, {10, 10});
    }
    rt->Step();
    EXPECT_TRUE(ViewGone()) << escape;
    EXPECT_FALSE(rt->Settings().HasKey("NotSound")) << escape;
  }
}

// The aim sensitivity: a number with "-" and "+" steps, a label and a bar, stored as a float
// beside the switches when the view is saved and only then.
TEST_F(SettingsView, TheAimSensitivityStepsInsideItsRangeAndIsStoredOnSave) {
  // The callback stored in more refers to locals of this lambda, so it may run only during the
  // MakeView call below; each call of make installs a new one.
  auto make = [&] {
    ConfigValue* value = nullptr;
    ButtonStep *less = nullptr, *plus = nullptr;
    more = [&](Entity* view) {
      Entity* e = Entity::Create("AimSensitivity", &view->GetTransform(), true);
      value = e->AddComponent<ConfigValue>();
      value->min = 0.5f;
      value->max = 2;
      value->step = 0.1f;
      value->m_label = Entity::Create("Value", &e->GetTransform(), true)->AddComponent<Text>();
      value->m_fill = Entity::Create("Fill", &e->GetTransform(), true)->AddComponent<Image>();
      less = Entity::Create("Less", &e->GetTransform(), true)->AddComponent<ButtonStep>();
      // Counted in multiples of step: -1 takes 0.1 off. The plus button keeps its default, which
      // the clicks below show to be one step up.
      less->steps = -1;
      plus = Entity::Create("More", &e->GetTransform(), true)->AddComponent<ButtonStep>();
    };
    options.clear();
    MakeView({{"NotSound", false}});
    return std::tuple{value, less, plus};
  };
  // From here on more is the plus button and hides the fixture's callback; make was defined
  // earlier and still assigns the member.
  auto [value, less, more] = make();
  ASSERT_EQ(view->Values.size(), 1u);
  EXPECT_EQ(more->m_value.Get(), value) << "found on the nearest ancestor";
  EXPECT_FLOAT_EQ(value->Get(), 1) << "a new player's sensitivity";
  EXPECT_EQ(value->m_label->GetText(), "1.0x");
  // The bar shows the position inside the range: (1 - 0.5) / (2 - 0.5) = 1/3.
  EXPECT_NEAR(value->m_fill->GetFillAmount(), 1.0f / 3, 1e-4f);
  // Three steps up and one down give 1 + 0.3 - 0.1 = 1.2, compared with a tolerance because 0.1 is
  // not exact in a float.
  for (int i = 0; i < 3; ++i) more->OnClick();
  less->OnClick();
  EXPECT_NEAR(value->Get(), 1.2f, 1e-5f);
  EXPECT_EQ(value->m_label->GetText(), "1.2x");
  EXPECT_FALSE(rt->Settings().HasKey("AimSensitivity")) << "nothing is stored before saving";
  save->OnClick();
  EXPECT_NEAR(rt->Settings().GetFloat("AimSensitivity", 0), 1.2f, 1e-5f);
  EXPECT_NEAR(Config::AimSensitivity(), 1.2f, 1e-5f);
  rt->Step();

  // Read back when the view opens again; the steps stop at the ends of the range.
  std::tie(value, less, more) = make();
  EXPECT_NEAR(value->Get(), 1.2f, 1e-5f);
  // Twenty steps up from 1.2 would reach 3.2, and twenty down from 2 would reach 0, so both ends
  // of the range are hit.
  for (int i = 0; i < 20; ++i) more->OnClick();
  EXPECT_FLOAT_EQ(value->Get(), 2);
  EXPECT_FLOAT_EQ(value->m_fill->GetFillAmount(), 1);
  for (int i = 0; i < 20; ++i) less->OnClick();
  EXPECT_FLOAT_EQ(value->Get(), 0.5f);
  EXPECT_EQ(value->m_label->GetText(), "0.5x");
  rt->Destroy(root);
  rt->Step();

  // A damaged or hand-edited stored value is shown and applied inside the range.
  for (float stored : {40.0f, -3.0f, std::nanf("")}) {
    rt->Settings().SetFloat("AimSensitivity", stored);
    std::tie(value, less, more) = make();
    // Both comparisons are false for a NaN, so one that got through would fail here too.
    EXPECT_TRUE(value->Get() >= 0.5f && value->Get() <= 2) << stored;
    const float applied = Config::AimSensitivity();
    EXPECT_TRUE(applied >= Config::kMinAimSensitivity && applied <= Config::kMaxAimSensitivity)
        << stored;
    rt->Destroy(root);
    rt->Step();
  }
  // Relies on the NaN being last in the list, since that stored value is the one still read here.
  EXPECT_FLOAT_EQ(Config::AimSensitivity(), 1) << "not a number reads as the default";
}

TEST_F(SettingsView, CloseButtonRemovesTheView) {
  MakeView({{"NotSound", false}});
  close->OnClick();
  rt->Step();
  EXPECT_TRUE(ViewGone());
}

TEST_F(SettingsView, ClicksWhileTheGateIsClosedAreIgnoredByEveryButton) {
  MakeView({{"NotSound", false}});
  UserInterface::active = false;
  options[0]->OnClick();
  save->OnClick();
  close->OnClick();
  rt->Step();
  EXPECT_FALSE(options[0]->Is());
  EXPECT_FALSE(Shown(0));
  EXPECT_FALSE(ViewGone());
  EXPECT_FALSE(rt->Settings().HasKey("NotSound"));
  // A save writes UseVibrate even when the view has no option for it, so its absence shows that no
  // save ran.
  EXPECT_FALSE(rt->Settings().HasKey("UseVibrate"));
}

TEST_F(SettingsView, SavingTheMusicSwitchPausesOrResumesTheMusicAtOnce) {
  // Put together while inactive, so the clip, the loop flag and both behaviours are present when
  // the start-up code runs and Bgsound() can find the music.
  Entity* player = Entity::Create("Player");
  player->SetActive(false);
  auto* source = player->AddComponent<AudioSource>();
  std::shared_ptr<AudioClip> music = AudioClip::Silence("Music", 10);
  source->SetClip(music);
  source->SetLoop(true);
  player->AddComponent<BgsoundBehaviour>();
  player->AddComponent<PlayerController>();
  player->SetActive(true);
  ASSERT_NE(PlayerController::Bgsound(), nullptr);
  source->Play();
  ASSERT_TRUE(source->IsPlaying());

  MakeView({{"NotBgsound", false}});
  options[0]->OnClick();
  // Called on the view and not through the button, with no Step in between, so the same view can
  // be saved twice. The music has to be paused, not stopped, for the second save to resume it.
  view->Save();
  EXPECT_TRUE(source->IsPaused());
  options[0]->OnClick();
  view->Save();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FALSE(source->IsPaused());
}

TEST_F(SettingsView, ClickMethodsAreBoundPerButtonClass) {
  MakeView({{"NotSound", false}});
  const MethodInfo* optionClick = rt->Methods().Find("ConfigOption.OnClick");
  const MethodInfo* closeClick = rt->Methods().Find("ButtonClose.OnClick");
  ASSERT_NE(optionClick, nullptr);
  ASSERT_NE(closeClick, nullptr);
  for (const char* name : {"ButtonConfig.OnClick", "ButtonHint.OnClick", "ButtonNextStage.OnClick",
                           "ButtonRestart.OnClick", "ButtonSetting.OnClick"})
    EXPECT_NE(rt->Methods().Find(name), nullptr) << name;
  EXPECT_TRUE(optionClick->accepts(options[0]));
  EXPECT_FALSE(optionClick->accepts(close))
      << "a binding must find the option, not a button beside it";
  optionClick->invoke(options[0], {});
  EXPECT_TRUE(options[0]->Is());
}

TEST_F(SettingsView, AnOptionWithoutAnyKeyIsNeverReadOrStored) {
  // An option takes its key from its entity's name, so an unnamed entity gives an empty one. m_on
  // stays unset as well, so the click has to work without an indicator.
  root = Entity::Create("", true);
  view = root->AddComponent<ViewConfig>();
  Entity* e = Entity::Create("", &root->GetTransform(), true);
  auto* option = e->AddComponent<ConfigOption>();
  EXPECT_TRUE(option->ID().empty());
  // Without a key the option counts as on, whereas a named key that is not stored starts as false.
  EXPECT_TRUE(option->Is());
  option->OnClick();
  view->Save();
  EXPECT_FALSE(rt->Settings().HasKey(""));
}

TEST_F(SettingsView, HintOutlinesOnlyTheLivingTargetsThatAreShown) {
  // The list is static: clearing it first drops targets left by other tests, and clearing it at
  // the end keeps later ones from meeting these.
  HumanBehaviour::Humans.clear();
  LogCapture quiet;  // bare targets have no hips
  auto human = [](const char* name) {
    return Entity::Create(name)->AddComponent<HumanBehaviour>();
  };
  HumanBehaviour* alive = human("Alive");
  HumanBehaviour* dead = human("Dead");
  dead->isLife = false;
  HumanBehaviour* hidden = human("Hidden");
  hidden->GetEntity().SetActive(false);
  auto* hint = Entity::Create("Hint", true)->AddComponent<ButtonHint>();

  // The blocked click comes first, while no target carries a hint; after a successful click a
  // false answer could not be expected.
  UserInterface::active = false;
  hint->OnClick();
  EXPECT_FALSE(alive->IsHint());
  UserInterface::active = true;
  hint->OnClick();
  EXPECT_TRUE(alive->IsHint());
  EXPECT_FALSE(dead->IsHint());
  EXPECT_FALSE(hidden->IsHint());
  HumanBehaviour::Humans.clear();
}

TEST_F(SettingsView, NextStageButtonAsksTheGameForTheNextStage) {
  // The position in this list is the build index checked below: Tutorial is 3 and Stage1 is 4.
  rt->Scenes().SetBuildList({"Startup", "Interface", "Main", "Tutorial", "Stage1"});
  GameBehaviour::ResetStatics();
  GameBehaviour::stageIndex = 0;
  ApplicationBehaviour* app = MakeRoot();
  app->Game = Entity::Create("Game", &app->GetTransform())->AddComponent<CGame>();
  auto* next = Entity::Create("Next", true)->AddComponent<ButtonNextStage>();
  next->OnClick();
  rt->Step();
  EXPECT_TRUE(GameBehaviour::IsTutorial());
  EXPECT_EQ(GameBehaviour::GetCurrentStageScene().GetBuildIndex(), 3);

  // From a stage NEXT counts as a win: the stage is completed and the index stored.
  rt->Settings().SetInt("Tutorial", 1);
  next->OnClick();
  rt->Step();
  next->OnClick();
  rt->Step();
  EXPECT_EQ(GameBehaviour::GetCurrentStageScene().GetBuildIndex(), 4);
  EXPECT_EQ(rt->Settings().GetInt("StageIndex", 0), 1);
  std::vector<std::string> events;
  for (auto& e : rt->Service<Analytics>().Events())
    events.push_back(std::string(ProgressionStatusName(e.status)) + " " + e.name);
  // Three clicks leave exactly two events, and comparing the whole list makes an extra or
  // reordered one fail.
  EXPECT_EQ(events, (std::vector<std::string>{"Complete Stage 0", "Complete Stage 1"}));
  GameBehaviour::ResetStatics();
}

}  // namespace
