/*
 * Builds the interface canvas in code and checks what the static calls of InterfaceEventListener
 * do to its texts, pictures, bars and panels. Those calls act on the one current listener, while
 * the func handlers do the same work for the message queue and take their arguments as boxed
 * values. Game, targets and stage supply the figures shown, so tests set these up first and then
 * read the elements. The win sequence runs through delayed queue messages, which are inspected in
 * the queue or played out by stepping the clock.
 */
#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_fixture.h"
#include "gameplay/c_game.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/humanoid_node.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/preview_behaviour.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/text_behaviour.h"
#include "platform/core/callback.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"

using namespace sniper;

namespace {

using namespace engine;

// The interface canvas made in code, over a root with a game, a tutorial at
// build index 3 and 20 stage scenes.
class InterfaceTest : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterInterfaceComponents(rt->Types());
    std::vector<std::string> build = {"Startup", "Interface", "Main", "Tutorial"};
    // Stage1 lands at build index 4 and Stage20 at 23. The count of 20 also decides where the
    // picture of the next stage group wraps to 0.
    for (int i = 1; i <= 20; ++i) build.push_back("Stage" + std::to_string(i));
    rt->Scenes().SetBuildList(build);
    GameBehaviour::ResetStatics();
    HumanBehaviour::Humans.clear();

    Entity* root = Entity::Create("Application");
    // The root is switched on only once the queue and the game hang below it, so they wake
    // together.
    root->SetActive(false);
    root->AddComponent<ApplicationBehaviour>();
    Entity::Create("MessageQueue", &root->GetTransform())->AddComponent<CMessageQueue>();
    game = Entity::Create("Game", &root->GetTransform())->AddComponent<CGame>();
    root->SetActive(true);

    canvas = Entity::Create("Canvas", true);
    // Kept inactive while the fields are filled, so the listener does not wake with elements still
    // unset.
    canvas->SetActive(false);
    auto* l = canvas->AddComponent<InterfaceEventListener>();
    l->m_stageLabel = Label("StageLabel");
    l->m_scope = View("Scope");
    l->m_PlayView = View("PlayView");
    l->m_SuccessView = View("SuccessView", false);
    l->m_FailedView = View("FailedView", false);
    l->m_alert = Label("Alert");
    l->m_alert->GetEntity().SetActive(false);
    for (int i = 0; i < 4; ++i) l->Enemies.push_back(View("Enemy"));
    for (int i = 0; i < 4; ++i) l->Bullets.push_back(View("Bullet"));
    // Left inactive on purpose: the listener has to find the preview element although it has never
    // been active.
    Entity* preview = View("Preview", false);
    preview->GetRectTransform()->SetSizeDelta({120, 80});
    Entity* raw = Entity::Create("Raw", &preview->GetTransform(), true);
    raw->AddComponent<RawImage>()->SetColor({0.5f, 0.25f, 1, 1});
    preview->AddComponent<PreviewBehaviour>();
    l->m_status = View("Status", false);
    l->m_level_text = TextOf(View("Level"));
    l->m_status_text = TextOf(View("StatusText"));
    targetsPanel = View("Targets");
    l->m_target_text = TextOf(Entity::Create("TargetText", &targetsPanel->GetTransform(), true));
    l->m_bullet = View("BulletPanel");
    l->m_status_bar = View("Bar")->AddComponent<Image>();
    l->m_main = View("Main");
    l->m_hint = View("Hint", false);
    l->m_now_stage = View("Now")->AddComponent<Image>();
    l->m_next_stage = View("Next")->AddComponent<Image>();
    l->m_tap_to_play = View("TapToPlay");
    l->m_setting = View("Setting");
    l->m_second = TextOf(View("Second"));
    canvas->SetActive(true);
    listener = l;
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    GameBehaviour::ResetStatics();
    HumanBehaviour::Humans.clear();
  }

  // Makes a child of the canvas, so the canvas must exist first. Destroying the canvas takes all
  // these elements with it.
  Entity* View(const char* name, bool active = true) {
    Entity* e = Entity::Create(name, &canvas->GetTransform(), true);
    e->SetActive(active);
    return e;
  }
  Text* TextOf(Entity* e) { return e->AddComponent<Text>(); }
  // The text child is created before the TextBehaviour is added, so the component already finds it
  // when it wakes.
  TextBehaviour* Label(const char* name) {
    Entity* e = View(name);
    TextOf(Entity::Create("Text", &e->GetTransform(), true));
    return e->AddComponent<TextBehaviour>();
  }

  // `total` targets of which `down` are dead, and a stage that counted them.
  void Targets(int total, int down) {
    for (int i = 0; i < total; ++i) {
      Entity* body = Entity::Create("Human");
      // The hips come before the HumanBehaviour, because the body is active and the component
      // wakes as soon as it is added.
      Entity::Create("Hips", &body->GetTransform())->AddComponent<HumanoidHips>();
      auto* h = body->AddComponent<HumanBehaviour>();
      h->isLife = i >= down;
    }
    stage = Entity::Create("Stage")->AddComponent<StageBehaviour>();
    stage->nRoundCount = total;
  }
  void EnterTutorial() {
    rt->Scenes().LoadSceneAsync(3, LoadSceneMode::Additive);
    rt->Step();
    // The current stage is set directly, since the scene was loaded here and not by the game.
    GameBehaviour::currentStage = rt->Scenes().GetSceneByBuildIndex(3);
    ASSERT_TRUE(GameBehaviour::IsTutorial());
  }
  // Registers sprites for these picture numbers; unregistered ones are missing.
  void Pictures(std::initializer_list<int> numbers) {
    auto texture = Texture2D::Create(4, 4);
    for (int n : numbers) {
      auto sprite = Sprite::Create(texture, {0, 0, 4, 4});
      // Kept only to compare addresses in PictureOf; the resources hold the registered sprite
      // itself.
      sprites[n] = sprite.get();
      rt->GetResources().RegisterBuiltin(InterfaceEventListener::StageImagePath(n), sprite);
    }
  }
  // Turns a sprite back into its picture number. -1 stands for an empty image and -2 for a sprite
  // that was not registered here, so a wrong picture cannot pass as a missing one.
  int PictureOf(Image* image) {
    for (auto& [n, s] : sprites)
      if (image->GetSprite() == s) return n;
    return image->GetSprite() == nullptr ? -1 : -2;
  }
  // Looks at the element's own switch, not at whether its parents are active.
  static bool Shown(const Ref<Entity>& e) { return e->IsActiveSelf(); }

  Entity* canvas = nullptr;
  Entity* targetsPanel = nullptr;
  InterfaceEventListener* listener = nullptr;
  StageBehaviour* stage = nullptr;
  CGame* game = nullptr;
  std::map<int, Sprite*> sprites;
};

TEST_F(InterfaceTest, StatusPanelCountsTargetsOfTheStageGroup) {
  struct Case {
    bool tutorial;
    int stageIndex, total, down;
    const char* level;
    const char* figure;
    float fill;
    int now, next;
    bool panelShown;
  };
  // Stages come in groups of four, with five targets counted per stage, so a group has 20. Index 6
  // lies in group 4 to 7: two finished stages give 10, plus 2 down makes 12, and 12 / 20 = 0.6.
  // Index 18 lies in the group from 16, whose successor 20 wraps to picture 0. The tutorial shows
  // its own count instead, and with no targets at all the fill must be 0 and not the result of a
  // division by zero.
  const Case cases[] = {
      {false, 6, 5, 2, "LEVEL 7", "12/20", 0.6f, 4, 8, true},
      {false, 18, 5, 0, "LEVEL 19", "10/20", 0.5f, 16, 0, true},
      // Before the stored index is read: no negative group or picture number.
      {false, -1, 2, 1, "LEVEL 0", "1/20", 0.05f, 0, 4, true},
      {true, 0, 3, 0, "TUTORIAL", "0/3", 0, 0, 1, false},
      {true, 0, 0, 0, "TUTORIAL", "0/0", 0, 0, 1, false},
  };
  Pictures({0, 1, 4, 8, 16});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.figure);
    // Humans and the current stage carry over between cases; left alone, earlier targets would be
    // counted and a stage case could still run as the tutorial.
    HumanBehaviour::Humans.clear();
    GameBehaviour::currentStage = Scene();
    if (c.tutorial) EnterTutorial();
    GameBehaviour::stageIndex = c.stageIndex;
    Targets(c.total, c.down);
    // Hidden first, so that a panel found shown was shown by the Status call itself.
    listener->m_status->SetActive(false);

    InterfaceEventListener::Status(true);
    EXPECT_EQ(listener->m_level_text->GetText(), c.level);
    EXPECT_EQ(listener->m_status_text->GetText(), c.figure);
    EXPECT_FLOAT_EQ(listener->m_status_bar->GetFillAmount(), c.fill);
    EXPECT_EQ(PictureOf(listener->m_now_stage.Get()), c.now);
    EXPECT_EQ(PictureOf(listener->m_next_stage.Get()), c.next);
    EXPECT_EQ(Shown(listener->m_status), c.panelShown);

    // The target figure covers the current stage only: where the status text says 12/20, this one
    // says 2/5.
    InterfaceEventListener::TargetInfo();
    EXPECT_EQ(listener->m_target_text->GetText(),
              std::to_string(c.down) + "/" + std::to_string(c.total));
    rt->Destroy(&stage->GetEntity());
    rt->Step();
  }

  // A missing picture leaves the image empty.
  GameBehaviour::currentStage = Scene();
  // Index 10 belongs to the group from 8, and its successor 12 was not registered. The image must
  // be emptied then, or it would go on showing the picture of the last case.
  GameBehaviour::stageIndex = 10;
  InterfaceEventListener::Status(true);
  EXPECT_EQ(PictureOf(listener->m_now_stage.Get()), 8);
  EXPECT_EQ(PictureOf(listener->m_next_stage.Get()), -1);

  // Hiding the main view takes the status panel down with it.
  InterfaceEventListener::Main(false);
  EXPECT_FALSE(Shown(listener->m_main));
  EXPECT_FALSE(Shown(listener->m_status));
}

// The panel is shown at the stage start; it must not show the last stage's figure.
TEST_F(InterfaceTest, TheStageStartShowsTheTargetsFigureOfTheNewStage) {
  // A leftover from an earlier stage, which the start of the new stage has to replace.
  listener->m_target_text->SetText("5/5");
  Targets(3, 0);
  rt->Step();
  EXPECT_EQ(listener->m_target_text->GetText(), "0/3");
  EXPECT_TRUE(Shown(targetsPanel));
}

TEST_F(InterfaceTest, TimeLabelFormat) {
  // Whole units are minutes and the fraction is multiplied by 60: 12.25 gives 15 seconds. Seconds
  // are cut, not rounded, so 0.999 * 60 = 59.94 shows 59 and never 60. Minutes run on past 59
  // without turning into hours.
  const std::pair<float, const char*> cases[] = {
      {1.5f, "01:30"}, {0, "00:00"}, {12.25f, "12:15"}, {125.999f, "125:59"}};
  for (auto [f, text] : cases) {
    InterfaceEventListener::Second(f);
    EXPECT_EQ(listener->m_second->GetText(), text) << f;
  }
}

TEST_F(InterfaceTest, AlertsAndMessageQueueForms) {
  Text* alert = listener->m_alert->Text();
  alert->SetText("old");
  // An empty text is ignored: it neither wipes the old text nor opens the alert.
  InterfaceEventListener::Alert("");
  EXPECT_EQ(alert->GetText(), "old");
  EXPECT_FALSE(listener->m_alert->GetEntity().IsActiveSelf());

  InterfaceEventListener::Alert("未命中..");
  EXPECT_EQ(alert->GetText(), "未命中..");
  EXPECT_TRUE(listener->m_alert->GetEntity().IsActiveSelf());

  // An int 0 and a bool in the second argument both look like a request to hide, yet neither may
  // count as one.
  listener->funcAlert(Value::Box(0), {});
  listener->funcAlert({}, Value::Box(false));
  EXPECT_TRUE(listener->m_alert->GetEntity().IsActiveSelf()) << "only a boxed bool in wParam";
  listener->funcAlert(Value::Box(false), {});
  EXPECT_FALSE(listener->m_alert->GetEntity().IsActiveSelf());

  // Main and Hint: the boxed bool, or true for anything else.
  listener->funcHint(Value::Box(std::string("x")), {});
  EXPECT_TRUE(Shown(listener->m_hint));
  listener->funcHint(Value::Box(false), {});
  EXPECT_FALSE(Shown(listener->m_hint));
  listener->funcMain(Value::Box(false), {});
  EXPECT_FALSE(Shown(listener->m_main));
  listener->funcMain({}, {});
  EXPECT_TRUE(Shown(listener->m_main));
}

TEST_F(InterfaceTest, IconRowsViewsAndLabels) {
  // The gap sits at position 1 and still counts as a position, which decides the result below.
  listener->Enemies.insert(listener->Enemies.begin() + 1, Ref<Entity>());  // unset: skipped
  // Enemy icons are hidden from the front: positions 0 and 1 go, and position 1 is the gap, so
  // just one real icon disappears.
  InterfaceEventListener::SetEnemies(2);
  std::vector<bool> enemies;
  for (auto& e : listener->Enemies)
    if (e) enemies.push_back(e->IsActiveSelf());
  EXPECT_THAT(enemies, ::testing::ElementsAre(false, true, true, true));
  // Bullet icons work the other way round: the first three are shown and the rest hidden.
  InterfaceEventListener::SetBullets(3);
  std::vector<bool> bullets;
  for (auto& b : listener->Bullets) bullets.push_back(b->IsActiveSelf());
  EXPECT_THAT(bullets, ::testing::ElementsAre(true, true, true, false));

  InterfaceEventListener::SetStageIndex(12);
  EXPECT_EQ(listener->m_stageLabel->Text()->GetText(), "STAGE 12");

  // The time label gives way to the failed view and returns when that view closes.
  InterfaceEventListener::Failed(true);
  EXPECT_TRUE(InterfaceEventListener::IsFailed());
  EXPECT_FALSE(listener->m_second->GetEntity().IsActiveSelf());
  InterfaceEventListener::Failed(false);
  EXPECT_FALSE(InterfaceEventListener::IsFailed());
  EXPECT_TRUE(listener->m_second->GetEntity().IsActiveSelf());

  InterfaceEventListener::TargetInfo(false);
  EXPECT_FALSE(targetsPanel->IsActiveSelf());
  InterfaceEventListener::Scope(false);
  InterfaceEventListener::TapToPlay(false);
  InterfaceEventListener::Setting(false);
  InterfaceEventListener::Bullet(false);
  InterfaceEventListener::PlayView(false);
  for (auto* v : {&listener->m_scope, &listener->m_tap_to_play, &listener->m_setting,
                  &listener->m_bullet, &listener->m_PlayView})
    EXPECT_FALSE(Shown(*v)) << (*v)->GetName();

  // A switch skips an element that is not set.
  listener->m_scope = nullptr;
  // There is nothing to check afterwards; the call only has to return without touching the unset
  // element.
  InterfaceEventListener::Scope(true);
}

TEST_F(InterfaceTest, PreviewElementFoundInactiveAndFedRenderTextures) {
  PreviewBehaviour* preview = InterfaceEventListener::Preview();
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(preview->Image(), nullptr) << "found although it has not been active yet";
  // The colour the image had at the outset is remembered as the default.
  EXPECT_EQ(preview->GetDefaultColor(), Color(0.5f, 0.25f, 1, 1));
  EXPECT_FLOAT_EQ(preview->Width(), 120);
  EXPECT_FLOAT_EQ(preview->Height(), 80);
  auto texture = RenderTexture::Create(120, 80, 0);
  preview->Set(texture.get());
  // Passing no texture keeps the last one, so the picture does not go blank.
  preview->Set(nullptr);
  EXPECT_EQ(preview->Image()->GetTexture(), texture.get());
}

TEST_F(InterfaceTest, WinSequenceSchedulesTheNextStageOnce) {
  EnterTutorial();
  // Switched on first, so that the check below proves that the win hides it.
  InterfaceEventListener::Preview()->GetEntity().SetActive(true);
  InterfaceEventListener::Success(true);
  // The second call stands for a repeated clear check and must not queue the sequence again.
  InterfaceEventListener::Success(true);
  EXPECT_TRUE(InterfaceEventListener::IsSuccess());
  EXPECT_EQ(rt->Settings().GetInt("Tutorial", 0), 1);
  EXPECT_FALSE(InterfaceEventListener::Preview()->GetEntity().IsActiveSelf());

  // Callbacks compare equal when target and method match, so equal ones built here can be used to
  // look up, and later cancel, the queued messages.
  const Callback nextStage = Callback::Of<&GameBehaviour::funcNextStage>(game);
  const Callback fade = Callback::Of<&InterfaceEventListener::funcScreenFade>(listener);
  const Callback hide = Callback::Of<&InterfaceEventListener::funcInactiveSuccessView>(listener);
  std::map<std::string, std::vector<float>> delays;
  for (auto& m : Queue().Messages) {
    if (m->CallBack == nextStage) delays["next"].push_back(m->delay);
    if (m->CallBack == fade) delays["fade"].push_back(m->delay);
    if (m->CallBack == hide) delays["hide"].push_back(m->delay);
  }
  EXPECT_THAT(delays["fade"], ::testing::ElementsAre(2.0f));
  EXPECT_THAT(delays["hide"], ::testing::ElementsAre(1.65f));
  // Only the number is checked here, not the delay.
  EXPECT_EQ(delays["next"].size(), 1u);
  // Withdrawn so that no stage change interferes while the clock runs on to the hiding of the
  // success view.
  MessageQueue::Cancel(nextStage);

  clock->SetFrameLength(0.05);
  // The view hides at 1.65 s: 32 frames of 0.05 s stop at 1.6 s, and three more reach 1.75 s.
  for (int i = 0; i < 32; ++i) rt->Step();  // 1.6 s
  EXPECT_TRUE(InterfaceEventListener::IsSuccess());
  for (int i = 0; i < 3; ++i) rt->Step();
  EXPECT_FALSE(InterfaceEventListener::IsSuccess());
}

// NEXT on the success view moves on at once: none of the old win's queued steps is
// left to run in the stage that follows, and that stage's own win shows its sequence.
TEST_F(InterfaceTest, NextStageDropsTheQueuedWinAndTheFollowingWinShowsItsOwn) {
  // With the tutorial marked as done, NextStage goes on to a stage scene.
  rt->Settings().SetInt("Tutorial", 1);
  GameBehaviour::stageIndex = 0;
  const Callback nextStage = Callback::Of<&GameBehaviour::funcNextStage>(game);
  const Callback fade = Callback::Of<&InterfaceEventListener::funcScreenFade>(listener);
  const Callback hide = Callback::Of<&InterfaceEventListener::funcInactiveSuccessView>(listener);
  // A key appears only when a message matches, so an empty map means that none of the three steps
  // is queued. Other messages are not counted.
  auto queued = [&] {
    std::map<std::string, int> n;
    for (auto& m : Queue().Messages) {
      if (m->CallBack == nextStage) ++n["next"];
      if (m->CallBack == fade) ++n["fade"];
      if (m->CallBack == hide) ++n["hide"];
    }
    return n;
  };
  const std::map<std::string, int> once = {{"fade", 1}, {"hide", 1}, {"next", 1}};

  Targets(1, 1);
  InterfaceEventListener::Success(true);
  InterfaceEventListener::Success(true);  // a second clear check of the same win
  EXPECT_EQ(queued(), once);
  game->NextStage();  // what the NEXT button does
  // Checked without a step in between: the view closes and the queue is cleared within the call
  // itself.
  EXPECT_FALSE(InterfaceEventListener::IsSuccess());
  EXPECT_TRUE(queued().empty());

  // The old stage has to be gone before the next one is made; the step carries out the
  // destruction.
  rt->Destroy(&stage->GetEntity());
  rt->Step();
  Targets(1, 1);  // the next stage, won as well
  InterfaceEventListener::Success(true);
  EXPECT_TRUE(InterfaceEventListener::IsSuccess());
  // Exactly one of each again: the guard against repeats must end with the old win, or the second
  // win would queue nothing.
  EXPECT_EQ(queued(), once);
}

TEST_F(InterfaceTest, EveryStaticIsQuietWithoutAListener) {
  rt->Destroy(canvas);
  rt->Step();
  // Fatal, because with a listener still present the calls below would prove nothing.
  ASSERT_FALSE(InterfaceEventListener::This);
  InterfaceEventListener::Success(true);
  InterfaceEventListener::Failed(true);
  InterfaceEventListener::Main(true);
  InterfaceEventListener::Status(true);
  InterfaceEventListener::Alert("牛!");
  InterfaceEventListener::Alert(true);
  InterfaceEventListener::SetEnemies(3);
  InterfaceEventListener::SetBullets(3);
  InterfaceEventListener::SetStageIndex(3);
  InterfaceEventListener::TargetInfo();
  InterfaceEventListener::TargetInfo(true);
  InterfaceEventListener::Second(3);
  // Without a listener the queries answer false or null instead of failing.
  EXPECT_FALSE(InterfaceEventListener::IsSuccess());
  EXPECT_FALSE(InterfaceEventListener::IsFailed());
  EXPECT_EQ(InterfaceEventListener::Preview(), nullptr);
  // The win call must not queue its delayed steps either, as there would be no listener left to
  // run them.
  EXPECT_TRUE(Queue().Messages.empty());
}

}  // namespace
