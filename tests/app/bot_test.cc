// The built-in player on a small stage made in code: the touch capture, the
// camera rig at the origin looking along +Z, the player controller, a gun,
// an aiming boundary, targets off the centre of the view, and an overlay
// canvas with a failure view holding a "Restart" button. The bot reaches the
// game only through the mouse of the Input service.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bot.h"
#include "app/headless.h"
#include "camera/camera_behaviour.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "framework/application_behaviour.h"
#include "framework/c_sound.h"
#include "framework/declare.h"
#include "framework/message_queue.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/humanoid_node.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/stage_behaviour.h"
#include "input/proc_behaviour.h"
#include "input/touch_behaviour.h"
#include "input/user_interface.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/scene/resources.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/image.h"
#include "spine/play_behaviour.h"
#include "support/game_scene.h"
#include "support/probe.h"

using namespace sniper;

namespace longshot {
namespace {

using namespace engine;

// Registered before the controller: notes every press the capture reports and
// passes it on.
class PressNotes : public TouchBehaviour {
 public:
  bool ONTOUCHDOWN(Vec2 point, tagTouch*) override {
    presses.push_back(point);
    return false;
  }
  std::vector<Vec2> presses;
};

class BotTest : public test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    clock->SetFrameLength(1.0 / 60.0);
    GameBehaviour::ResetStatics();
    GameBehaviour::stageIndex = 0;
    HumanBehaviour::Humans.clear();
    HumanBehaviour::current.Reset();
    UserInterface::active = true;
    bot = &rt->Service<Bot>();
    rt->Service<Screen>().SetSize(540, 960);
    RegisterEverything(*rt);
    for (const char* path : {"Sounds/Death", "Sounds/Fail", "Sounds/Sniper Reload"})
      rt->GetResources().RegisterBuiltin(path, AudioClip::Silence(path, 0.1f));

    MakeRoot();
    Entity::Create("Capture")->AddComponent<ProcBehaviour>();
    notes = Entity::Create("Notes")->AddComponent<PressNotes>();
    MakeCamera();
    MakeInterface();
    gun = MakeGun(8);
    controller = Entity::Create("Player")->AddComponent<PlayerController>();
  }
  void TearDown() override {
    rt.reset();
    GameBehaviour::ResetStatics();
    HumanBehaviour::Humans.clear();
    UserInterface::active = true;
  }

  void MakeRoot() { engine::test::MakeGameRoot(); }
  void MakeCamera() { raw = engine::test::MakeGameCamera(); }

  RectTransform& Rect(const char* name, Transform& parent, Vec2 size) {
    Entity* e = Entity::Create(name, &parent, /*rect=*/true);
    RectTransform& r = *e->GetRectTransform();
    r.SetAnchorMin({0.5f, 0.5f});
    r.SetAnchorMax({0.5f, 0.5f});
    r.SetSizeDelta(size);
    return r;
  }

  // An overlay canvas: a panel over the middle of the screen (presses must
  // avoid it) and the failure view with its Restart button low on the screen.
  void MakeInterface() {
    Entity::Create("EventSystem")->AddComponent<EventSystem>();
    Entity* canvas = Entity::Create("Canvas", /*rect=*/true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    Rect("Panel", canvas->GetTransform(), {120, 120}).GetEntity().AddComponent<Image>();
    RectTransform& failed = Rect("Failed", canvas->GetTransform(), {540, 960});
    RectTransform& restart = Rect("Restart", failed, {200, 80});
    restart.SetAnchoredPosition({0, -300});
    restart.GetEntity().AddComponent<Image>();
    restartButton = restart.GetEntity().AddComponent<Button>();
    restartButton->onClick.AddListener([this] {
      ++restarts;
      gun->nLife = 3;
      listener->m_FailedView->SetActive(false);
    });
    failed.GetEntity().SetActive(false);

    Entity* ui = Entity::Create("UI");
    ui->SetActive(false);
    auto* l = ui->AddComponent<InterfaceEventListener>();
    l->m_FailedView = &failed.GetEntity();
    ui->SetActive(true);
    listener = l;
  }

  PlayerBehaviour* MakeGun(int bullets) {
    Entity* e = Entity::Create("Gun");
    auto* p = e->AddComponent<PlayerBehaviour>();
    p->nLife = bullets;
    return p;
  }

  // A target whose hips carry a 1-unit box on the "Target" layer.
  HumanBehaviour* MakeTarget(Vec3 at) {
    Entity* e = Entity::Create("Human");
    e->SetActive(false);
    auto* human = e->AddComponent<HumanBehaviour>();
    Entity* hips = Entity::Create("Hips", &e->GetTransform());
    hips->GetTransform().SetPosition(at);
    hips->SetLayer(LAYER::TARGET);
    hips->AddComponent<HumanoidHips>();
    hips->AddComponent<BoxCollider>();
    e->SetActive(true);
    return human;
  }

  // The aiming boundary: a wide plane across the view at z = 50, on no layer
  // the shot sees, so a shot that misses every target hits nothing.
  void MakeStage() {
    Entity* stage = Entity::Create("Stage");
    stage->SetActive(false);
    Entity* wall = Entity::Create("Boundary", &stage->GetTransform());
    wall->GetTransform().SetPosition({0, 0, 50});
    auto* box = wall->AddComponent<BoxCollider>();
    box->size = {80, 80, 1};
    stage->AddComponent<StageBehaviour>()->m_boundary = box;
    stage->SetActive(true);
  }

  void Play(const std::string& strategy, uint64_t seed, double seconds) {
    bot->Configure(*ParseBotPlan(strategy), seed);
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) rt->Step();
  }

  int Count(ProgressionStatus status) {
    int n = 0;
    for (auto& e : rt->Service<Analytics>().Events()) n += e.status == status ? 1 : 0;
    return n;
  }

  Bot* bot = nullptr;
  PressNotes* notes = nullptr;
  Transform* raw = nullptr;
  InterfaceEventListener* listener = nullptr;
  Button* restartButton = nullptr;
  int restarts = 0;
  PlayerBehaviour* gun = nullptr;
  PlayerController* controller = nullptr;
};

TEST(BotPlan, ReadsTheThreeStrategies) {
  struct Case {
    const char* text;
    bool valid;
    BotStrategy strategy;
    double p;
  };
  const Case cases[] = {
      {"perfect", true, BotStrategy::Perfect, 1},
      {"miss", true, BotStrategy::Miss, 0},
      {"mixed:0.25", true, BotStrategy::Mixed, 0.25},
      {"mixed:0", true, BotStrategy::Mixed, 0},
      {"mixed:1", true, BotStrategy::Mixed, 1},
      {"mixed:", false, {}, 0},
      {"mixed:1.5", false, {}, 0},
      {"mixed:-0.1", false, {}, 0},
      {"mixed:0.5x", false, {}, 0},
      {"mixed:nan", false, {}, 0},
      {"Perfect", false, {}, 0},
      {"", false, {}, 0},
  };
  for (const Case& c : cases) {
    auto plan = ParseBotPlan(c.text);
    ASSERT_EQ(plan.has_value(), c.valid) << c.text;
    if (!plan) continue;
    EXPECT_EQ(plan->strategy, c.strategy) << c.text;
    EXPECT_DOUBLE_EQ(plan->hitProbability, c.p) << c.text;
  }
}

TEST_F(BotTest, UnconfiguredItTouchesNothing) {
  MakeStage();
  MakeTarget({0, 0, 20});
  for (int i = 0; i < 120; ++i) rt->Step();
  EXPECT_TRUE(notes->presses.empty());
  EXPECT_EQ(gun->nLife, 8);
}

TEST_F(BotTest, PerfectAimsByDraggingAndKillsEachTargetWithOneBullet) {
  MakeStage();
  // Watched through references: a dead target is removed two seconds later.
  std::vector<Ref<HumanBehaviour>> targets = {MakeTarget({6, 2, 20}), MakeTarget({-5, -3, 25}),
                                              MakeTarget({1, 4, 15})};
  Play("perfect", 1, 30);
  for (auto& t : targets) EXPECT_TRUE(!t || !t->IsLife());
  EXPECT_EQ(gun->nLife, 5) << "one bullet per target";
  EXPECT_EQ(bot->ShotsFired(), 3);
  EXPECT_EQ(Count(ProgressionStatus::Fail), 0);
  ASSERT_EQ(notes->presses.size(), 3u);
  // The panel covers the middle of the screen: every press went around it.
  for (Vec2 p : notes->presses)
    EXPECT_FALSE(std::abs(p.x - 270) < 60 && std::abs(p.y - 480) < 60) << p.x << "," << p.y;
}

// The bot aims from where the targets show and how far its drags turn the view, not from
// the controller's weight: a slower or faster aim still kills each target with one bullet.
TEST_F(BotTest, PerfectFollowsTheViewsResponseWhateverTheAimSpeed) {
  for (float weight : {0.08f, 0.25f, 0.7f}) {
    TearDown();
    SetUp();
    controller->fCameraMoveWeight = weight;
    MakeStage();
    std::vector<Ref<HumanBehaviour>> targets = {MakeTarget({6, 2, 20}), MakeTarget({-5, -1, 25})};
    Play("perfect", 1, 30);
    for (auto& t : targets) EXPECT_TRUE(!t || !t->IsLife()) << "weight " << weight;
    EXPECT_EQ(gun->nLife, 6) << "weight " << weight;
  }
}

TEST_F(BotTest, PerfectTurnsTowardsATargetOutsideTheFirstView) {
  MakeStage();
  // 35 degrees to the right: outside the zoomed view, but inside the boundary.
  Ref<HumanBehaviour> target = MakeTarget({20 * std::sin(0.61f), 0, 20 * std::cos(0.61f)});
  Play("perfect", 1, 15);
  EXPECT_TRUE(!target || !target->IsLife());
  EXPECT_EQ(gun->nLife, 7);
}

TEST_F(BotTest, PerfectTakesATargetInPlainSightBeforeOneBehindCover) {
  MakeStage();
  Entity* wall = Entity::Create("Wall");
  wall->SetLayer(LAYER::FIELD);
  wall->GetTransform().SetPosition({0, 0, 10});
  wall->AddComponent<BoxCollider>()->size = {3, 3, 0.2f};
  Ref<HumanBehaviour> hidden = MakeTarget({0, 0, 20});
  Ref<HumanBehaviour> open = MakeTarget({6, 1, 20});
  Play("perfect", 1, 4);
  EXPECT_TRUE(!open || !open->IsLife());
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(hidden->IsLife());
  EXPECT_EQ(gun->nLife, 7) << "no bullet went into the wall";
}

TEST_F(BotTest, MissFiresWhereNothingIsHitAndTapsRestartAfterTheLoss) {
  gun->nLife = 3;
  MakeStage();
  Ref<HumanBehaviour> target = MakeTarget({0, 0, 20});  // right under the crosshair at rest
  bot->Configure(*ParseBotPlan("miss"), 1);
  // The failure view stays up a moment before each tap, as a player reads it.
  int shownFrames = 0, shortestShown = 1 << 30;
  for (int i = 0; i < 20 * 60; ++i) {
    const int before = restarts;
    rt->Step();
    if (restarts > before) shortestShown = std::min(shortestShown, shownFrames);
    shownFrames = InterfaceEventListener::IsFailed() ? shownFrames + 1 : 0;
  }
  EXPECT_GE(shortestShown, Bot::kReadFailureFrames);
  ASSERT_TRUE(target);
  EXPECT_TRUE(target->IsLife());
  EXPECT_GE(restarts, 1) << "the Restart button was clicked through the pointer";
  EXPECT_EQ(bot->RestartTaps(), restarts);
  EXPECT_GT(bot->ShotsFired(), 3);
  // Every shot went into the sky (a Fail each) and every loss one Fail more.
  EXPECT_EQ(Count(ProgressionStatus::Fail),
            bot->ShotsFired() + restarts + (InterfaceEventListener::IsFailed() ? 1 : 0));
}

TEST_F(BotTest, MixedDrawsEachShotFromItsSeed) {
  MakeStage();
  for (int i = 0; i < 8; ++i) MakeTarget({-6.0f + 1.5f * i, 0.5f * (i % 3), 25});
  Play("mixed:0.5", 42, 40);
  int aimed = bot->AimedShots();
  int shots = bot->ShotsFired();
  EXPECT_GT(aimed, 0);
  EXPECT_LT(aimed, shots);
  EXPECT_EQ(HumanBehaviour::GetLifes(), 8 - aimed) << "every aimed shot killed";
}

}  // namespace
}  // namespace longshot
