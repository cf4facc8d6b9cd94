// The player controller and the gun on a small stage made in code: a camera
// rig at the origin looking along +Z, targets and scenery with colliders, and
// the interface elements the controller switches.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "camera/camera_behaviour.h"
#include "camera/canvas_behaviour.h"
#include "camera/field_of_view_behaviour.h"
#include "camera/register.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "framework/application_behaviour.h"
#include "framework/c_sound.h"
#include "framework/config.h"
#include "framework/declare.h"
#include "framework/message_queue.h"
#include "framework/register.h"
#include "framework/register_services.h"
#include "framework/screen_behaviour.h"
#include "gameplay/bullet_material_behaviour.h"
#include "gameplay/destroy_behaviour.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/scene_utility_register.h"
#include "gameplay/shot_feedback.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/text_behaviour.h"
#include "input/register.h"
#include "input/user_interface.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/register.h"
#include "platform/device/device_info.h"
#include "platform/physics/collider.h"
#include "platform/physics/register.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/register.h"
#include "platform/scene/resources.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/image.h"
#include "platform/ui/register.h"
#include "platform/ui/text.h"
#include "spine/play_behaviour.h"
#include "support/game_scene.h"
#include "support/probe.h"

using namespace sniper;

namespace {

using namespace engine;

// q and -q are one rotation (angles read back in [0, 360) flip the sign).
bool Same(Quat a, Quat b) {
  // The dot product of two unit quaternions is the cosine of half the angle between them. The
  // limit 0.99999 gives a half angle of about 0.26 degrees, so rotations up to roughly half a
  // degree apart count as the same.
  return std::abs(glm::dot(a, b)) > 0.99999f;
}

// Builds a complete small stage for each test and drives the controller directly with touch
// points, without an input device. Press, StepFor and Shoot move the game on, and the counting
// helpers read back what the shot did to the interface, the sounds, the vibration and the
// analytics. Several tests call TearDown and SetUp by hand to get a fresh stage per row, so both
// must work any number of times in one test.
class PlayerTest : public test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // StepFor divides by the same 0.05 s; change the two together or every wait in these tests
    // shifts.
    clock->SetFrameLength(0.05);
    GameBehaviour::ResetStatics();
    GameBehaviour::stageIndex = 0;
    // The list of humans and the current one are static, so targets from an earlier runtime would
    // otherwise count as living ones here.
    HumanBehaviour::Humans.clear();
    HumanBehaviour::current.Reset();
    UserInterface::active = true;
    auto& types = rt->Types();
    RegisterAudioComponents(types);
    RegisterAudioResources(*rt);
    RegisterPhysicsComponents(types);
    RegisterRenderComponents(types);
    RegisterUiComponents(types);
    RegisterFrameworkComponents(types);
    RegisterFrameworkServices(types);
    RegisterInputComponents(types);
    RegisterCameraComponents(types);
    RegisterTargetComponents(types);
    RegisterInterfaceComponents(types);
    RegisterPlayerComponents(types);
    RegisterSceneUtilityComponents(types);
    // Short silent clips stand under the real paths, so playing a sound leaves an event with that
    // path as its clip name, which is what Sounds() reports.
    for (const char* path : {"Sounds/Death", "Sounds/Fail", "Sounds/Sniper Reload"})
      rt->GetResources().RegisterBuiltin(path, AudioClip::Silence(path, 0.1f));

    MakeRoot();
    MakeCamera();
    MakeInterface();
    gun = MakeGun(8);
    // The controller comes after the root, camera, interface and gun, so all of them exist when it
    // starts. The step after it gives everything its first frame before a test begins.
    controller = Entity::Create("Player")->AddComponent<PlayerController>();
    rt->Step();
  }
  void TearDown() override {
    // The runtime goes first and the statics are reset after it, so whatever its components write
    // to them while being destroyed is cleared too.
    rt.reset();
    GameBehaviour::ResetStatics();
    UserInterface::active = true;
  }

  void MakeRoot() { engine::test::MakeGameRoot(); }
  void MakeCamera() { raw = engine::test::MakeGameCamera(); }

  Entity* Child(Entity* parent, const char* name) {
    return Entity::Create(name, &parent->GetTransform());
  }

  void MakeInterface() {
    Entity* ui = Entity::Create("UI");
    // Kept inactive while the fields are filled, so the listener wakes with its references set.
    // The play view, the setting button and the tap-to-play label are left showing; the scope,
    // both result views, the hint and the alert start hidden.
    ui->SetActive(false);
    auto* l = ui->AddComponent<InterfaceEventListener>();
    l->m_scope = Child(ui, "Scope");
    l->m_PlayView = Child(ui, "PlayView");
    l->m_SuccessView = Child(ui, "Success");
    l->m_FailedView = Child(ui, "Failed");
    l->m_hint = Child(ui, "Hint");
    l->m_setting = Child(ui, "Setting");
    l->m_tap_to_play = Child(ui, "TapToPlay");
    Entity* alert = Child(ui, "Alert");
    alertText = alert->AddComponent<Text>();
    l->m_alert = alert->AddComponent<TextBehaviour>();
    // One icon for each of the eight bullets the gun gets in SetUp, so ShownBullets() can be
    // compared directly with the gun's nLife.
    for (int i = 0; i < 8; ++i) l->Bullets.emplace_back(Child(ui, "BulletIcon"));
    for (Entity* e :
         {l->m_scope.Get(), l->m_SuccessView.Get(), l->m_FailedView.Get(), l->m_hint.Get(), alert})
      e->SetActive(false);
    ui->SetActive(true);
    listener = l;
  }

  PlayerBehaviour* MakeGun(int bullets) {
    Entity* e = Entity::Create("Gun");
    e->SetActive(false);
    auto* p = e->AddComponent<PlayerBehaviour>();
    p->nLife = bullets;
    auto* animator = Child(e, "Model")->AddComponent<Animator>();
    AnimatorState state;
    state.name = "Reroad";
    state.length = 1;
    animator->AddState(state);
    e->SetActive(true);
    return p;
  }

  // A target whose hips carry a 1-unit box on the "Target" layer.
  HumanBehaviour* MakeTarget(Vec3 at) {
    Entity* e = Entity::Create("Human");
    e->SetActive(false);
    auto* human = e->AddComponent<HumanBehaviour>();
    Entity* hips = Child(e, "Hips");
    // The position is the hips' world position; the human itself stays at the origin. With the
    // view along +Z, a box at x = 0 is hit by the centre ray, while one at x = 8 spans 7.5 to 8.5
    // and is missed. Tests use the second to keep a living target on the stage.
    hips->GetTransform().SetPosition(at);
    hips->SetLayer(LAYER::TARGET);
    hips->AddComponent<HumanoidHips>();
    hips->AddComponent<BoxCollider>();
    e->SetActive(true);
    return human;
  }

  // The interface canvas with an image over the middle of the screen, as a button would be.
  static void MakeButtonUnderTheCentre() {
    Entity* canvas = Entity::Create("Canvas", /*rect=*/true);
    canvas->SetActive(false);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    auto* behaviour = canvas->AddComponent<CanvasBehaviour>();
    Entity* button = Entity::Create("Button", &canvas->GetTransform(), /*rect=*/true);
    RectTransform& r = *button->GetRectTransform();
    r.SetAnchorMin({0.5f, 0.5f});
    r.SetAnchorMax({0.5f, 0.5f});
    // Both anchors sit at the middle, so the size delta is the full size: a 100 by 100 square
    // around the screen's centre. A point such as (20, 20) lies well outside it.
    r.SetSizeDelta({100, 100});
    button->AddComponent<Image>();
    canvas->SetActive(true);
    // Needs a live This, so it can be called once SetUp has built the stage and not before.
    PlayBehaviourBase::This->uiCanvas = behaviour;
  }

  // A wall across the view at z = 20; its parent names the impact effect, an inactive
  // in-scene sample that removes itself a second after it shows.
  void MakeWall() {
    Entity* scenery = Entity::Create("Scenery");
    Entity* spark = Child(scenery, "Spark");
    // The sample is inactive so that its own one-second countdown does not run; the countdown
    // belongs to the copy that a shot spawns.
    spark->SetActive(false);
    spark->AddComponent<DestroyBehaviour>()->delay = 1;
    scenery->AddComponent<BulletMaterialBehaviour>()->sample = spark;
    Entity* wall = Child(scenery, "Wall");
    wall->SetLayer(LAYER::FIELD);
    // The wall stands behind the targets at z = 10, so a target on the centre ray would take the
    // shot first. Tests that mean to hit the wall place their target at x = 8.
    wall->GetTransform().SetPosition({0, 0, 20});
    wall->AddComponent<BoxCollider>()->size = {40, 40, 1};
  }

  // The stage with an aiming boundary: a plane of `size` across the view at z = 50.
  void MakeStage(float size) {
    Entity* stage = Entity::Create("Stage");
    stage->SetActive(false);
    Entity* wall = Child(stage, "Boundary");
    wall->GetTransform().SetPosition({0, 0, 50});
    auto* box = wall->AddComponent<BoxCollider>();
    // The size sets how far the view may turn. The front face is at z = 49.5, so 200 units leave
    // about 64 degrees to each side, while 4 units leave only about 2.3 (the arc tangent of 2 /
    // 49.5).
    box->size = {size, size, 1};
    stage->AddComponent<StageBehaviour>()->m_boundary = box;
    stage->SetActive(true);
  }

  void StepFor(float seconds) {
    // Rounds instead of truncating, because a quotient such as 0.3 / 0.05 can come out just under
    // 6 in floats and would lose a frame.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.05f)); ++i) rt->Step();
  }

  bool Shown(const Ref<Entity>& e) { return e && e->IsActiveInHierarchy(); }
  int ShownBullets() {
    int n = 0;
    for (auto& e : listener->Bullets) n += Shown(e) ? 1 : 0;
    return n;
  }
  int Count(const std::string& name) {
    int n = 0;
    // Looks at root entities only, which is where the spawned copies land; children of the
    // interface or the scenery are not counted.
    for (auto& e : rt->Scenes().GetActiveScene().GetRootEntities())
      n += e->GetName() == name ? 1 : 0;
    return n;
  }
  std::vector<std::string> Sounds() {
    std::vector<std::string> out;
    for (auto& e : rt->Service<AudioSystem>().Events()) out.push_back(e.clip);
    return out;
  }
  // The device's short vibrations, as the engine counted them.
  int Vibrations() { return rt->Service<Device>().VibrateCount(); }
  std::vector<std::string> Progressions() {
    std::vector<std::string> out;
    for (auto& e : rt->Service<Analytics>().Events())
      out.push_back(std::string(ProgressionStatusName(e.status)) + " " + e.name);
    return out;
  }
  Vec2 Centre() { return {270, 480}; }

  bool Press(Vec2 at) { return controller->ONTOUCHDOWN(at, &touch); }
  // A press and release at the centre, then the frames of the ready pose.
  void Shoot() {
    // An ASSERT in a helper returns from the helper alone. If the press is refused the test goes
    // on without a shot, and its later expectations fail as well.
    ASSERT_TRUE(Press(Centre()));
    // Six frames, enough for the zoom to reach the scoped field of view of 10 before the release
    // fires.
    StepFor(0.3f);
    // Cleared just before the release, so Sounds() afterwards lists this shot and what follows it,
    // not the press or an earlier shot.
    rt->Service<AudioSystem>().ClearEvents();
    ASSERT_TRUE(controller->ONTOUCHUP(Centre(), &touch));
  }

  // Its point is the position the next drag is measured from. The record also notes who holds the
  // touch, and drag and release are refused until a press has given it to the controller.
  tagTouch touch;
  Transform* raw = nullptr;
  Text* alertText = nullptr;
  InterfaceEventListener* listener = nullptr;
  PlayerBehaviour* gun = nullptr;
  PlayerController* controller = nullptr;
};

TEST_F(PlayerTest, PressRaisesTheScopeAndHidesTheGun) {
  MakeTarget({0, 0, 10});
  EXPECT_FALSE(controller->IsEnabled()) << "idle until an aim tween runs";
  ASSERT_TRUE(Press(Centre()));
  EXPECT_TRUE(touch.Is(controller));
  EXPECT_TRUE(Shown(listener->m_scope));
  EXPECT_TRUE(Shown(listener->m_PlayView));
  EXPECT_FALSE(Shown(listener->m_setting));
  EXPECT_FALSE(Shown(listener->m_tap_to_play));
  EXPECT_FALSE(gun->GetEntity().IsActiveSelf());
  StepFor(0.3f);
  EXPECT_FLOAT_EQ(raw->GetEntity().GetComponent<Camera>()->GetFieldOfView(), 10);
}

TEST_F(PlayerTest, PressIsRefusedWhenAnyConditionFails) {
  struct Case {
    const char* name;
    std::function<void(HumanBehaviour*)> arrange;
    // False passes a null touch pointer; the other rows pass the real record, so that the one
    // condition they spoil is the sole reason for the refusal.
    bool withTouch = true;
  };
  const Case cases[] = {
      {"no touch record", [](HumanBehaviour*) {}, false},
      {"no living target", [](HumanBehaviour* target) { target->isLife = false; }},
      {"no bullet", [this](HumanBehaviour*) { gun->nLife = 0; }},
      {"no gun", [this](HumanBehaviour*) { rt->Destroy(&gun->GetEntity()); }},
      {"success view showing",
       [this](HumanBehaviour*) { listener->m_SuccessView->SetActive(true); }},
      {"failure view showing",
       [this](HumanBehaviour*) { listener->m_FailedView->SetActive(true); }},
      {"a button under the finger",
       [this](HumanBehaviour*) {
         MakeButtonUnderTheCentre();
         EXPECT_NE(controller->Pick(Centre()), nullptr);
         EXPECT_EQ(controller->Pick({20, 20}), nullptr) << "only where the button is";
       }},
  };
  for (const Case& c : cases) {
    // Rebuilds the stage for each row, since a destroyed gun or an open result view would refuse
    // the next row's press too. The lambdas capture the fixture, not its members, so they reach
    // the new gun and listener.
    TearDown();
    SetUp();
    c.arrange(MakeTarget({0, 0, 10}));
    // Gives the arrangement a frame to take effect, such as the gun's destruction, before the
    // press is tried.
    rt->Step();
    EXPECT_FALSE(controller->ONTOUCHDOWN(Centre(), c.withTouch ? &touch : nullptr)) << c.name;
    EXPECT_FALSE(touch.Is(controller)) << c.name;
    EXPECT_FALSE(Shown(listener->m_scope)) << c.name;
  }
}

TEST_F(PlayerTest, DragAndReleaseNeedTheFocus) {
  MakeTarget({0, 0, 10});
  EXPECT_FALSE(controller->ONDRAG(Centre(), &touch));
  EXPECT_FALSE(controller->ONTOUCHUP(Centre(), &touch));
  EXPECT_EQ(gun->nLife, 8);
}

TEST_F(PlayerTest, KillingTheLastTargetWithTheLastBulletWins) {
  // One bullet and one target meet both endings at once: afterwards nothing is left to shoot and
  // nothing to shoot with. The test pins that this counts as a win.
  gun->nLife = 1;
  HumanBehaviour* target = MakeTarget({0, 0, 10});
  Shoot();
  EXPECT_FALSE(target->IsLife());
  EXPECT_EQ(gun->nLife, 0);
  EXPECT_THAT(Sounds(), ::testing::Contains("Sounds/Death"));
  // English on a device set to any language but Chinese.
  EXPECT_THAT(alertText->GetText(), ::testing::AnyOf("NICE!", "GREAT!", "GOOD SHOT!"));
  EXPECT_FALSE(Shown(listener->m_hint));
  EXPECT_EQ(ShownBullets(), 0);
  EXPECT_FALSE(UserInterface::active) << "buttons wait for the ready pose";
  EXPECT_TRUE(Shown(listener->m_scope)) << "the scope stays up a moment on the hit";
  // One frame more than the hold time, so the check falls after the scope has dropped and not on
  // the boundary frame.
  StepFor(controller->fKillHoldTime + 0.05f);
  EXPECT_FALSE(Shown(listener->m_scope));
  EXPECT_FALSE(gun->GetEntity().IsActiveSelf()) << "the gun waits for the wide view";

  StepFor(0.6f);
  EXPECT_TRUE(gun->GetEntity().IsActiveSelf());
  EXPECT_TRUE(UserInterface::active);
  EXPECT_TRUE(InterfaceEventListener::IsSuccess()) << "the win test comes first";
  EXPECT_FALSE(InterfaceEventListener::IsFailed());
  EXPECT_TRUE(Progressions().empty());
  EXPECT_FLOAT_EQ(raw->GetEntity().GetComponent<Camera>()->GetFieldOfView(), 60);
  StepFor(1.6f);
  EXPECT_THAT(Sounds(), ::testing::Contains("Sounds/Sniper Reload"));
  EXPECT_FALSE(listener->m_alert->GetEntity().IsActiveInHierarchy())
      << "the alert goes 2 s after the shot";
}

// The gun stands beside the camera: while the view zooms back out it stays hidden (else its
// magnified parts sweep across the lower edges), and shows once the view is wide again. A
// press in the meantime raises the scope with the gun still away.
TEST_F(PlayerTest, TheGunReturnsOnceTheViewHasZoomedOut) {
  Camera* lens = raw->GetEntity().GetComponent<Camera>();
  // Placed off the centre ray so the shot misses. A kill would hold the scope up for fKillHoldTime
  // and push back the zoom-out that is being timed here.
  MakeTarget({8, 0, 10});
  Shoot();
  // Nine frames are 0.45 s, through which the gun must stay hidden; two more frames bring the view
  // back to 60 and the gun with it.
  for (int i = 0; i < 9; ++i) {
    EXPECT_FALSE(gun->GetEntity().IsActiveSelf()) << "at field of view " << lens->GetFieldOfView();
    rt->Step();
  }
  StepFor(0.1f);
  EXPECT_FLOAT_EQ(lens->GetFieldOfView(), 60);
  EXPECT_TRUE(gun->GetEntity().IsActiveSelf());

  Shoot();
  StepFor(0.2f);
  // The shot switched the buttons off until the ready pose. Switching them on by hand lets the
  // press come in the middle of the zoom-out, 0.2 s after the release.
  UserInterface::active = true;
  ASSERT_TRUE(Press(Centre()));
  // Long enough for the earlier shot's return of the gun to have come due, so a return that the
  // new press did not cancel would show the gun here.
  StepFor(0.6f);
  EXPECT_FALSE(gun->GetEntity().IsActiveSelf()) << "the scope is up again";
}

TEST_F(PlayerTest, ShotIntoTheSkyCostsABulletAndReportsAFail) {
  MakeTarget({8, 0, 10});
  Shoot();
  EXPECT_EQ(gun->nLife, 7);
  EXPECT_EQ(ShownBullets(), 7);
  EXPECT_TRUE(Shown(listener->m_hint));
  EXPECT_EQ(alertText->GetText(), "MISSED");
  EXPECT_THAT(Sounds(), ::testing::Contains("Sounds/Fail"));
  EXPECT_EQ(Vibrations(), 1);
  EXPECT_THAT(Progressions(), ::testing::ElementsAre("Fail Stage 1"));
  StepFor(0.6f);
  EXPECT_FALSE(InterfaceEventListener::IsFailed()) << "the stage goes on";
  EXPECT_FALSE(InterfaceEventListener::IsSuccess());
}

TEST_F(PlayerTest, LastBulletMissedLosesTheStage) {
  gun->nLife = 1;
  MakeTarget({8, 0, 10});
  Shoot();
  StepFor(0.6f);
  EXPECT_TRUE(InterfaceEventListener::IsFailed());
  // The first entry comes from the shot that hit nothing, as in the test above; the second comes
  // from losing the stage.
  EXPECT_THAT(Progressions(), ::testing::ElementsAre("Fail Stage 1", "Fail Stage 1"));
}

TEST_F(PlayerTest, StageStartDecidesAStageWithoutBulletsOrTargets) {
  struct Case {
    int bullets;
    bool target;
    bool success, failed;
  };
  // Without bullets a living target means defeat, but with no target left the stage is won, even
  // at zero bullets.
  const Case cases[] = {{0, true, false, true}, {3, false, true, false}, {0, false, true, false}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    gun->nLife = c.bullets;
    if (c.target) MakeTarget({0, 0, 10});
    PlayerController::PlayActive();
    // Brackets the decision: nothing is settled after 0.4 s, and the result stands by 0.6 s.
    StepFor(0.4f);
    EXPECT_FALSE(InterfaceEventListener::IsSuccess() || InterfaceEventListener::IsFailed());
    StepFor(0.2f);
    EXPECT_EQ(InterfaceEventListener::IsSuccess(), c.success) << c.bullets << c.target;
    EXPECT_EQ(InterfaceEventListener::IsFailed(), c.failed) << c.bullets << c.target;
  }
}

TEST_F(PlayerTest, ShootingACorpseBleedsAndCountsAsAHit) {
  HumanBehaviour* first = MakeTarget({0, 0, 10});
  // A second living target off to the side keeps the stage from being won by the first kill, so
  // another shot can be fired at the corpse.
  MakeTarget({8, 0, 10});
  Shoot();
  StepFor(0.6f);
  ASSERT_FALSE(first->IsLife());
  // Put into a known state first, so a hint that shows after the second shot can only have been
  // raised by that shot.
  listener->m_hint->SetActive(false);
  Shoot();
  EXPECT_EQ(gun->nLife, 6);
  EXPECT_FALSE(Shown(listener->m_hint));
  EXPECT_THAT(Sounds(), ::testing::Not(::testing::Contains("Sounds/Fail")));
  EXPECT_THAT(Sounds(), ::testing::Not(::testing::Contains("Sounds/Death")));
  EXPECT_EQ(Vibrations(), 0);
  EXPECT_TRUE(Progressions().empty());
}

TEST_F(PlayerTest, WallHitSpawnsTheParentsImpactAndVibratesWhenAllowed) {
  for (bool vibrate : {true, false}) {
    TearDown();
    SetUp();
    // The key is negative, so 0 allows vibration and 1 forbids it. It is set after SetUp because
    // the settings are reached through the runtime that SetUp has just made.
    rt->Settings().SetInt(std::string(CONFIG::NotVibration), vibrate ? 0 : 1);
    MakeTarget({8, 0, 10});
    MakeWall();
    Shoot();
    EXPECT_EQ(Count("Spark(Clone)"), 1);
    // The parent's sample replaces the general impact effect; a copy of both would mean the hit
    // was shown twice.
    EXPECT_EQ(Count("Impact(Clone)"), 0);
    Entity* spark = nullptr;
    for (auto& e : rt->Scenes().GetActiveScene().GetRootEntities())
      if (e->GetName() == "Spark(Clone)") spark = e;
    ASSERT_NE(spark, nullptr);
    EXPECT_TRUE(spark->IsActiveInHierarchy()) << "the copy of an inactive sample shows";
    EXPECT_TRUE(Shown(listener->m_hint));
    EXPECT_THAT(Sounds(), ::testing::Contains("Sounds/Fail"));
    EXPECT_EQ(Vibrations(), vibrate ? 1 : 0);
    EXPECT_TRUE(Progressions().empty()) << "only a shot that hits nothing reports a Fail";
    StepFor(1.1f);
    EXPECT_EQ(Count("Spark(Clone)"), 0) << "the copy removes itself";
  }
}

TEST_F(PlayerTest, TutorialSpendsNoBulletAndHidesThePanels) {
  rt->Scenes().SetBuildList({"Startup", "Interface", "Main", "Tutorial", "Stage1"});
  rt->Scenes().LoadSceneAsync(3);
  rt->Step();
  // Loading the scene is not enough for this test: the static current stage is pointed at build
  // index 3 by hand, and IsTutorial is asserted before the rest relies on it.
  GameBehaviour::currentStage = rt->Scenes().GetSceneByBuildIndex(3);
  ASSERT_TRUE(GameBehaviour::IsTutorial());
  Entity* bullet = Entity::Create("BulletPanel");
  listener->m_bullet = bullet;
  // A single bullet makes the three shots a proof: if the tutorial spent any, the second press
  // would be refused for want of one.
  gun->nLife = 1;
  MakeTarget({8, 0, 10});
  for (int shot = 0; shot < 3; ++shot) {
    Shoot();
    EXPECT_FALSE(bullet->IsActiveSelf());
    StepFor(0.6f);
  }
  EXPECT_EQ(gun->nLife, 1);
  EXPECT_FALSE(InterfaceEventListener::IsFailed());
}

// Drags after the zoom-in has finished; the rig starts at the identity.
class PlayerAim : public PlayerTest {
 protected:
  // Lets a stage's start (its ready pose) finish first.
  void Raise() {
    StepFor(0.6f);
    ASSERT_TRUE(Press(Centre()));
    StepFor(0.3f);
  }
  // Drags by (dx, dy) pixels and lets the 0.1 s tween run.
  void Drag(float dx, float dy) {
    // Every drag is measured afresh from the centre, so successive calls add their offsets to the
    // view rather than moving to an absolute place.
    touch.point = Centre();
    ASSERT_TRUE(controller->ONDRAG(Centre() + Vec2(dx, dy), &touch));
    StepFor(0.2f);
  }
};

TEST_F(PlayerAim, WeightSlowsNearATargetsHips) {
  const float s = ScreenBehaviour::GetScreenSize();
  struct Case {
    const char* name;
    std::vector<Vec3> hips;
    float weight;
  };
  // The limits follow from the square root: 0.05 is reached at a scaled distance of 2.5 (2.5 /
  // 1000 = 0.0025) and 0.25 at 62.5. Hips straight behind the camera would project onto the
  // centre, so they must be told apart by depth, not by screen position.
  const Case cases[] = {
      {"no target", {}, 0.25f},
      {"hips off screen", {{8, 0, 10}}, 0.25f},
      {"hips behind the camera", {{0, 0, -10}}, 0.25f},
      {"hips at the centre", {{0, 0, 10}}, 0.05f},
      {"nearest target counts", {{8, 0, 10}, {0, 0, 10}}, 0.05f},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    for (Vec3 at : c.hips) MakeTarget(at);
    rt->Step();
    EXPECT_NEAR(controller->GetCameraMoveWeight(), c.weight, 1e-4f) << c.name;
  }
  TearDown();
  SetUp();
  // In between, the weight is the square root of the scaled pixel distance.
  MakeTarget({0.02f, 0, 10});
  rt->Step();
  Vec3 p = raw->GetEntity().GetComponent<Camera>()->WorldToScreenPoint({0.02f, 0, 10});
  float d = glm::length(Vec2(p) - Centre());
  // These two bounds keep the example off the 0.05 and 0.25 limits, where the plain formula below
  // would no longer hold.
  ASSERT_GT(d * s, 2.5f);
  ASSERT_LT(d * s, 62.5f);
  EXPECT_NEAR(controller->GetCameraMoveWeight(), std::sqrt(d * s / 1000), 1e-4f);
}

TEST_F(PlayerAim, DragTurnsTheViewInsideTheBoundary) {
  const float s = ScreenBehaviour::GetScreenSize();
  MakeStage(200);
  MakeTarget({8, 0, 10});
  Raise();
  Drag(0, 2);  // up
  // A negative pitch looks up. The target is off screen, so the weight is the full 0.25 and two
  // pixels turn the view by 0.5 * s degrees. The sideways drag that follows must add its yaw and
  // leave this pitch alone.
  EXPECT_TRUE(Same(raw->GetLocalRotation(), EulerToQuat({-0.25f * 2 * s, 0, 0})));
  EXPECT_FALSE(controller->IsEnabled()) << "the tween has ended";
  Drag(3, 0);  // right
  EXPECT_TRUE(Same(raw->GetLocalRotation(), EulerToQuat({-0.25f * 2 * s, 0.25f * 3 * s, 0})));
}

// A stroke turns the view as far whether it comes as one event or as one event a frame, and
// the stored sensitivity and the content's drag scale both scale it.
TEST_F(PlayerAim, AStrokeTurnsAsFarInOneEventAsInManyAndScalesWithTheSensitivity) {
  const float s = ScreenBehaviour::GetScreenSize();
  struct Case {
    int events;
    float sensitivity, dragScale;
  };
  for (Case c : {Case{1, 1, 1}, Case{10, 1, 1}, Case{10, 2, 1}, Case{1, 0.5f, 0.2f}}) {
    TearDown();
    SetUp();
    // Left unwritten at 1, so those rows also cover a player who has no stored sensitivity.
    if (c.sensitivity != 1) rt->Settings().SetFloat("AimSensitivity", c.sensitivity);
    controller->fDragScale = c.dragScale;
    MakeStage(200);
    MakeTarget({8, 0, 10});
    Raise();
    // 20 pixels to the right, a frame between events, as a finger's stroke arrives.
    touch.point = Centre();
    for (int i = 1; i <= c.events; ++i) {
      const Vec2 to = Centre() + Vec2(20.0f * i / c.events, 0);
      ASSERT_TRUE(controller->ONDRAG(to, &touch));
      // The controller measures from this point, so the test moves it on after each event. Events
      // come every 0.05 s while a tween lasts 0.1 s, so each new one must build on the turn
      // already asked for; building on the half-turned view would lose part of the stroke.
      touch.point = to;
      rt->Step();
    }
    StepFor(0.2f);
    // For the row with ten events and sensitivity 2 this is 0.25 * 20 * 2 = 10 times s degrees;
    // for sensitivity 0.5 and drag scale 0.2 it is 0.5 times s.
    const float turn = 0.25f * 20 * s * c.sensitivity * c.dragScale;
    EXPECT_TRUE(Same(raw->GetLocalRotation(), EulerToQuat({0, turn, 0})))
        << c.events << " events, sensitivity " << c.sensitivity << ": "
        << raw->GetLocalEulerAngles().y << " for " << turn;
  }
}

// Across the zero of the angles: the tween goes the short way however the angles read back.
TEST_F(PlayerAim, AStrokeAcrossTheForwardDirectionTurnsTheShortWay) {
  MakeStage(200);
  MakeTarget({8, 0, 10});
  Raise();
  touch.point = Centre();
  // The finger ends up at +2, -2 and -6 pixels from the start, so the second event takes the yaw
  // through zero, where a small left turn reads back as nearly 360.
  for (float dx : {2.0f, -4.0f, -4.0f}) {
    const Vec2 to = touch.point + Vec2(dx, 0);
    ASSERT_TRUE(controller->ONDRAG(to, &touch));
    touch.point = to;
    rt->Step();
    const float yaw = raw->GetLocalEulerAngles().y;
    // Read one frame into each tween: a turn the long way round would be caught somewhere between
    // 10 and 350.
    EXPECT_TRUE(yaw < 10 || yaw > 350) << yaw;
  }
}

TEST_F(PlayerAim, ViewStaysWithoutABoundaryOrPastIt) {
  for (float boundary : {0.0f, 4.0f}) {
    TearDown();
    SetUp();
    // A boundary of 0 stands for no stage at all. In both rows the drag itself is still accepted,
    // as Drag asserts; it is the view that must not move.
    if (boundary > 0) MakeStage(boundary);
    MakeTarget({8, 0, 10});
    Raise();
    Drag(0, 20);  // 20 px up aims the centre ray well above a 4-unit boundary
    EXPECT_TRUE(Same(raw->GetLocalRotation(), Quat(1, 0, 0, 0))) << boundary;
  }
}

TEST_F(PlayerAim, NextPressReturnsToTheLastShotAndTheReadyPoseLevelsTheView) {
  MakeStage(200);
  MakeTarget({8, 0, 10});
  MakeTarget({30, 0, 10});
  Raise();
  Drag(0, 2);
  const Quat aimed = raw->GetLocalRotation();
  ASSERT_FALSE(Same(aimed, Quat(1, 0, 0, 0)));
  controller->ONTOUCHUP(Centre(), &touch);
  // The release stores the aim before the ready pose levels the view, which is how the next press
  // can return to it. Reset, at the end, puts the stored aim back to the identity.
  EXPECT_TRUE(Same(controller->pre_rotation, aimed));
  StepFor(0.6f);
  EXPECT_TRUE(Same(raw->GetLocalRotation(), Quat(1, 0, 0, 0)));
  Raise();
  EXPECT_TRUE(Same(raw->GetLocalRotation(), aimed));
  PlayerController::Reset();
  EXPECT_TRUE(Same(controller->pre_rotation, Quat(1, 0, 0, 0)));
}

TEST_F(PlayerTest, StaticsWithoutInstancesAreQuiet) {
  EXPECT_FLOAT_EQ(PlayerController::GetStageClearDelay(), 2.85f);
  rt->Destroy(&controller->GetEntity());
  rt->Destroy(&gun->GetEntity());
  rt->Step();
  EXPECT_FLOAT_EQ(PlayerController::GetStageClearDelay(), 0);
  EXPECT_EQ(PlayerController::Bgsound(), nullptr);
  EXPECT_EQ(PlayerBehaviour::Lifes(), 0);
  // With neither instance left, these calls have nothing to act on; the test passes if they simply
  // return.
  PlayerBehaviour::Fire();
  PlayerBehaviour::Reload();
  PlayerController::PlayActive();
  PlayerController::Reset();
}

// The shot's own feedback on the interface: the bang, the flash, the kicks and the hit marker.
class PlayerShotFeedback : public PlayerTest {
 protected:
  void SetUp() override {
    // The base builds the whole stage first, because the lines below need its runtime, camera and
    // helpers. TearDown and SetUp called inside a test reach this override too, so the feedback is
    // rebuilt with the stage.
    PlayerTest::SetUp();
    RegisterShotFeedbackComponents(rt->Types());
    rt->GetResources().RegisterBuiltin("Sounds/Gunshot",
                                       AudioClip::Silence("Sounds/Gunshot", 0.9f));
    Entity* hud = Entity::Create("ShotFeedback");
    hud->SetActive(false);
    feedback = hud->AddComponent<ShotFeedback>();
    for (const char* name : {"Flash", "HitMarker"}) {
      Entity* e = Child(hud, name);
      // Both images start transparent and inactive, so any alpha or visibility seen later comes
      // from a shot.
      e->AddComponent<CanvasGroup>()->SetAlpha(0);
      e->AddComponent<Image>();
      e->SetActive(false);
      (std::string(name) == "Flash" ? feedback->m_flash : feedback->m_hitMarker) = e;
    }
    hud->SetActive(true);
    // The kick turns this parent while the aim turns the camera below it, which lets the tests
    // check the two separately.
    rig = raw->GetParent();
    rt->Step();
  }

  int Gunshots() {
    int n = 0;
    for (const std::string& clip : Sounds()) n += clip == "Sounds/Gunshot" ? 1 : 0;
    return n;
  }
  float Alpha(const Ref<Entity>& e) {
    return Shown(e) ? e->GetComponent<CanvasGroup>()->GetAlpha() : 0;
  }
  // Degrees the view looks above the horizon.
  float ViewPitch() { return glm::degrees(std::asin(std::clamp(raw->Forward().y, -1.0f, 1.0f))); }

  ShotFeedback* feedback = nullptr;
  Transform* rig = nullptr;
};

// Every shot, hit or miss, bangs once, flashes and kicks the view up and the gun back; both
// settle back to rest within their times. The kick comes after the cast and stays out of the
// aim: the target at the centre dies, and the camera's own turn (the aim) never carries it.
TEST_F(PlayerShotFeedback, EveryShotBangsOnceFlashesAndKicksBackToRest) {
  for (bool onTarget : {true, false}) {
    TearDown();
    SetUp();
    HumanBehaviour* target = MakeTarget({onTarget ? 0.0f : 8.0f, 0, 10});
    const Quat rest = rig->GetLocalRotation();
    const Vec3 gunRest = gun->GetTransform().GetLocalPosition();
    Shoot();
    EXPECT_EQ(Gunshots(), 1);
    EXPECT_EQ(target->IsLife(), !onTarget) << "the shot went where the view was";
    EXPECT_FLOAT_EQ(Alpha(feedback->m_flash), 1);
    EXPECT_EQ(Shown(feedback->m_hitMarker), onTarget) << "the marker shows on a hit only";

    float peak = 0, gunBack = 0;
    // The 0.01 s margin keeps accumulated float error in t from adding an extra frame at the end
    // of the recoil.
    for (float t = 0; t < feedback->fViewRecoilTime - 0.01f; t += 0.05f) {
      rt->Step();
      peak = std::max(peak, ViewPitch());
      gunBack = std::max(gunBack, gunRest.z - gun->GetTransform().GetLocalPosition().z);
      EXPECT_TRUE(Same(raw->GetLocalRotation(), Quat(1, 0, 0, 0))) << "the aim carries no kick";
    }
    // The peak is sampled once a frame and may fall between two samples, hence the tolerance of
    // 0.2 degrees.
    EXPECT_NEAR(peak, feedback->fViewKick, 0.2f) << "up, by about the kick";
    EXPECT_GT(gunBack, feedback->fGunKick / 2);
    EXPECT_FALSE(Shown(feedback->m_flash)) << "the flash is over";
    StepFor(0.05f);
    EXPECT_TRUE(Same(rig->GetLocalRotation(), rest)) << "the view is back at rest";
    StepFor(feedback->fGunRecoilTime - feedback->fViewRecoilTime);
    EXPECT_TRUE(NearlyEqual(gun->GetTransform().GetLocalPosition(), gunRest));
    EXPECT_EQ(Gunshots(), 1) << "one bang a shot";
  }
}

// The kick is an offset: a turn given to the rig while it settles (a stage's start view) is
// kept when the kick has gone.
TEST_F(PlayerShotFeedback, TheKickLeavesOtherTurnsOfTheViewInPlace) {
  MakeTarget({8, 0, 10});
  Shoot();
  // One frame in, the kick is still settling, so the turn is applied to a rig that is away from
  // rest. Restoring a remembered rest rotation would wipe the turn out; taking off just the kick
  // keeps it.
  rt->Step();
  const Quat turn = EulerToQuat({0, 30, 0});
  rig->SetLocalRotation(turn * rig->GetLocalRotation());
  StepFor(feedback->fViewRecoilTime + 0.05f);
  EXPECT_TRUE(Same(rig->GetLocalRotation(), turn));
}

// The marker of a hit: red for a kill, white on a corpse; it holds, fades and goes.
TEST_F(PlayerShotFeedback, TheHitMarkerTellsAKillFromACorpseAndFades) {
  MakeTarget({0, 0, 10});
  MakeTarget({8, 0, 10});
  Shoot();
  auto* image = feedback->m_hitMarker->GetComponent<Image>();
  EXPECT_FLOAT_EQ(Alpha(feedback->m_hitMarker), 1);
  EXPECT_EQ(image->GetColor(), feedback->killColor);
  // At 0.4 s the marker is partly faded, and by 0.65 s it is gone. The living target at the side
  // keeps the stage open for the second shot, which finds the corpse still on the centre ray.
  StepFor(0.4f);
  const float fading = Alpha(feedback->m_hitMarker);
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, 1);
  StepFor(0.25f);
  EXPECT_FALSE(Shown(feedback->m_hitMarker));

  Shoot();
  EXPECT_TRUE(Shown(feedback->m_hitMarker)) << "a corpse hit is a hit";
  EXPECT_EQ(image->GetColor(), feedback->hitColor);
}

}  // namespace
