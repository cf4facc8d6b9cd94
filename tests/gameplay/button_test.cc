#include <gtest/gtest.h>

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
  void TearDown() override {
    UserInterface::active = true;
    FrameworkTest::TearDown();
  }

  struct Option {
    const char* id;
    bool inverse;
  };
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
    root->SetActive(true);
  }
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
  rt->Settings().SetInt("NotVibration", 1);
  MakeView({{"NotBgsound", false}, {"NotSound", true}, {"NotVibration", false}});

  ASSERT_EQ(view->Options.size(), 3u);
  EXPECT_EQ(save->View(), view);
  EXPECT_EQ(close->View(), view);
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
  EXPECT_EQ(rt->Settings().GetInt("NotBgsound", -1), 0);
  EXPECT_EQ(rt->Settings().GetInt("NotSound", -1), 1);
  EXPECT_FALSE(Config::IsSound());
  EXPECT_EQ(rt->Settings().GetInt("UseVibrate", -1), 1);
  rt->Step();
  EXPECT_TRUE(ViewGone());
}

TEST_F(SettingsView, EscapeOrRightMouseClosesWithoutSaving) {
  for (bool escape : {true, false}) {
    options.clear();
    MakeView({{"NotSound", false}});
    rt->Step();
    options[0]->OnClick();
    Input& input = rt->Service<Input>();
    if (escape) {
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
  EXPECT_FALSE(rt->Settings().HasKey("UseVibrate"));
}

TEST_F(SettingsView, SavingTheMusicSwitchPausesOrResumesTheMusicAtOnce) {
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
  root = Entity::Create("", true);
  view = root->AddComponent<ViewConfig>();
  Entity* e = Entity::Create("", &root->GetTransform(), true);
  auto* option = e->AddComponent<ConfigOption>();
  EXPECT_TRUE(option->ID().empty());
  EXPECT_TRUE(option->Is());
  option->OnClick();
  view->Save();
  EXPECT_FALSE(rt->Settings().HasKey(""));
}

TEST_F(SettingsView, HintOutlinesOnlyTheLivingTargetsThatAreShown) {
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
  EXPECT_EQ(events, (std::vector<std::string>{"Complete Stage 0", "Complete Stage 1"}));
  GameBehaviour::ResetStatics();
}

}  // namespace
