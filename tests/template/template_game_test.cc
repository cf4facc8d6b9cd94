// The template game's real content, headless: the runner held by the joystick,
// stopped by walls, lost to a fall or a hazard, and winning at the goal flag.
#include <gmock/gmock.h>

#include <string>

#include "kit/game/game_entry.h"
#include "kit/world/goal_flag.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/scene/scene.h"
#include "template/main_scene.h"
#include "template/runner.h"
#include "template/template_register.h"

using namespace kit;
using namespace tmpl;

namespace {

using namespace engine;

// Boot comes first in every test: it fills main, runner and start, which the other helpers use
// unchecked. Both pointers refer to components that live in rt's scene, so they are good only as
// long as that runtime is.
class TemplateGame : public ::testing::Test {
 protected:
  void Boot(int levelNum) {
    RuntimeOptions o;
    o.contentDir = DefaultContentDir() / "template";
    // A fixed step of 1/60 s ties frame counts to game time whatever the machine's speed: Run(30)
    // is half a second, Run(90) a second and a half.
    o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
    rt = std::make_unique<Runtime>(std::move(o));
    RegisterEngineComponents(*rt);
    // The scene carries the kit's root: every type of the kit.
    RegisterKit(*rt);
    RegisterTemplateGame(*rt);
    rt->Service<Input>();
    rt->Service<Screen>().SetSize(540, 960);
    // Stored before the scene loads, since the level is chosen from this number while the stage is
    // being built.
    rt->Settings().SetInt("LevelNum", levelNum);
    LogCapture log;
    ASSERT_TRUE(rt->Scenes().LoadSceneAsync(0, LoadSceneMode::Single));
    // The stage appears some frames after the load, so this steps until it does, five times at the
    // most. The null test on main must stay first, as the second half reads through it. Only root
    // entities are searched, so both components have to sit on roots.
    for (int i = 0; i < 5 && (main == nullptr || !main->world->curStage); ++i) {
      rt->Step();
      for (Entity* root : rt->Scenes().GetActiveScene().GetRootEntities()) {
        if (auto* m = root->GetComponent<MainScene>()) main = m;
        if (auto* r = root->GetComponent<Runner>()) runner = r;
      }
    }
    ASSERT_NE(main, nullptr);
    ASSERT_NE(runner, nullptr);
    ASSERT_TRUE(main->world->curStage);
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    // One more frame with the stage in place before start is recorded; later checks compare
    // against it exactly.
    rt->Step();
    start = runner->GetTransform().GetPosition();
  }
  void TearDown() override { rt.reset(); }

  void Play() {
    main->StartGame();
    rt->Step();
    ASSERT_EQ(runner->GetState(), Runner::State::Running);
  }
  // A finger held on the joystick, leaning `pixels` from where it pressed, for `frames`.
  void Hold(Vec2 pixels, int frames) {
    Input& input = rt->Service<Input>();
    const Vec2 at(270, 240);
    input.MoveMouse(at);
    input.PressMouse(0, at);
    // The press gets a frame of its own at the resting point, so the move that follows reads as a
    // lean away from it. With the step after the release, a hold takes frames + 2 steps.
    rt->Step();
    input.MoveMouse(at + pixels);
    rt->Run(frames);
    input.ReleaseMouse(0, at + pixels);
    rt->Step();
  }
  void Place(Vec3 p) { runner->GetTransform().SetPosition(p); }
  bool Shown(BaseScreen* s) { return s->GetEntity().IsActiveInHierarchy(); }
  // Looked up afresh on each call, because the stage is replaced when a level is built again.
  GoalFlag* Flag() { return main->world->curStage->GetEntity().GetComponentInChildren<GoalFlag>(); }

  std::unique_ptr<Runtime> rt;
  MainScene* main = nullptr;
  Runner* runner = nullptr;
  Vec3 start{0, 0, 0};
};

TEST_F(TemplateGame, TheRunnerWaitsOnTheTitleAndRollsWhereTheStickLeans) {
  Boot(1);
  EXPECT_EQ(main->world->stages.size(), 5u);
  EXPECT_TRUE(Shown(main->ui->TitleScreen()));
  EXPECT_EQ(main->world->cameraUnit->Target(), &runner->GetTransform());
  Hold({0, 200}, 30);
  EXPECT_EQ(runner->GetTransform().GetPosition(), start) << "no rolling before play";
  Play();
  rt->Run(40);         // the camera turns from its title view to the play view
  Hold({0, 200}, 30);  // full force up: the camera's forward, +z
  const Vec3 p = runner->GetTransform().GetPosition();
  EXPECT_GT(p.z, start.z + 2);
  // The lean has no sideways part, so x may differ only by rounding.
  EXPECT_NEAR(p.x, start.x, 0.01f);
  EXPECT_NEAR(p.y, start.y, 0.01f) << "on the ground";
  Hold({-200, 0}, 12);
  EXPECT_LT(runner->GetTransform().GetPosition().x, p.x - 0.5f);
  const Vec3 resting = runner->GetTransform().GetPosition();
  rt->Run(10);
  EXPECT_EQ(runner->GetTransform().GetPosition(), resting) << "released, it stays";
}

TEST_F(TemplateGame, AWallStopsTheRunnerAtItsFace) {
  Boot(2);  // a wall across x -4..2 at z 6.7..7.3
  Play();
  Place({0, 0.4f, 5.5f});
  // The first test covers more than 2 units in 30 frames, so 60 would carry the runner from 5.5
  // past the wall's far side at 7.3 if nothing stopped it. Its centre must end one radius short of
  // the near face.
  Hold({0, 200}, 60);
  const Vec3 p = runner->GetTransform().GetPosition();
  EXPECT_NEAR(p.z, 6.7f - runner->fRadius, 0.05f);
  EXPECT_TRUE(main->IsPlaying());
}

TEST_F(TemplateGame, AFallOrAHazardLosesAndTheLevelStays) {
  struct Case {
    const char* what;
    int level;
    Vec3 at;
  };
  const Case cases[] = {{"off the floor's edge", 1, {3, 0.4f, 2}},
                        {"on the red floor", 4, {-1.5f, 0.4f, 6}}};
  for (const Case& c : cases) {
    // Boot's loop waits only while main is null or has no stage. A pointer kept from the previous
    // case would be read after its runtime was replaced.
    main = nullptr;
    runner = nullptr;
    Boot(c.level);
    Play();
    Place(c.at);
    // No finger is down here: the position alone must bring about the loss within these 90 frames.
    rt->Run(90);
    EXPECT_TRUE(Shown(main->ui->FailScreen())) << c.what;
    EXPECT_FALSE(Shown(main->ui->PlayScreen())) << c.what;
    EXPECT_EQ(runner->GetState(), Runner::State::Done) << c.what;
    EXPECT_EQ(rt->Settings().GetInt("LevelNum", 0), c.level) << c.what;
    EXPECT_FALSE(Flag()->IsBroken()) << c.what;
  }
}

TEST_F(TemplateGame, ReachingTheFlagBurstsItAndWinsOnce) {
  Boot(1);
  Play();
  EXPECT_FALSE(Flag()->IsBroken());
  const Vec3 goal = Flag()->GetTransform().GetPosition();
  // Level with the flag in x and 1.5 short of it in z, so a straight lean up leads into it.
  Place({goal.x, 0.4f, goal.z - 1.5f});
  Hold({0, 200}, 40);
  EXPECT_TRUE(Flag()->IsBroken());
  EXPECT_TRUE(Shown(main->ui->WinScreen()));
  EXPECT_TRUE(main->victoryEffect->IsActiveSelf());
  rt->Run(30);
  EXPECT_EQ(rt->Settings().GetInt("LevelNum", 0), 2) << "one win, however long it touches";
  main->BackToTitle();
  rt->Step();
  EXPECT_EQ(runner->GetState(), Runner::State::Waiting);
  // start was recorded in level 1, so this also requires level 2 to begin at the same point.
  EXPECT_EQ(runner->GetTransform().GetPosition(), start) << "back at the next level's start";
  EXPECT_THAT(main->world->curStage->GetEntity().GetName(), ::testing::StartsWith("Level2"));
}

}  // namespace
