// The game played on the real content, headless: shots into the scenery and the
// ground show their effects, a hinted target loses its outline when it dies, the
// stages hold as many targets as the interface counts, and the built-in player
// reaches every button (hint, settings, NEXT, restart) through the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/headless.h"
#include "app/real_game_test.h"
#include "camera/camera_behaviour.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/material_property.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/screen_fade_behaviour.h"
#include "gameplay/shot_feedback.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/view_config.h"
#include "input/touch_interface.h"
#include "input/user_interface.h"
#include "kit/services/device_manager.h"
#include "kit/services/sound_manager.h"
#include "kit/ui/logo_screen.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/scene/content.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/canvas_group.h"
#include "spine/framework.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr const char* kOutlineShader = "Toon/Blended Outline";

class PlayTest : public RealGameTest {
 protected:
  // Starts the game past the tutorial on the stage of that index, and waits for its start.
  void Boot(int stageIndex) {
    StartAndWaitForTheStage(stageIndex);
    Seconds(1);
  }

  engine::Entity* Find(const std::string& path) {
    const auto slash = path.find('/');
    const std::string top = path.substr(0, slash);
    for (engine::Entity* root : GameBehaviour::GetCurrentStageScene().GetRootEntities()) {
      if (root->GetName() != top) continue;
      if (slash == std::string::npos) return root;
      engine::Transform* t = root->GetTransform().Find(path.substr(slash + 1));
      return t != nullptr ? &t->GetEntity() : nullptr;
    }
    return nullptr;
  }

  // Root entities of the stage scene of that name (copies of effects land there).
  std::vector<engine::Entity*> Effects(const std::string& name) {
    std::vector<engine::Entity*> out;
    for (engine::Entity* root : GameBehaviour::GetCurrentStageScene().GetRootEntities())
      if (root->GetName() == name) out.push_back(root);
    return out;
  }

  static int OutlinedSlots(HumanBehaviour& human) {
    int n = 0;
    for (engine::Renderer* r : human.GetEntity().GetComponentsInChildren<engine::Renderer>(true))
      for (const engine::Ref<engine::Material>& m : r->GetSharedMaterials())
        if (m != nullptr && m->GetShader() != nullptr &&
            m->GetShader()->GetName() == kOutlineShader)
          ++n;
    return n;
  }

  int ShownEnemyIcons() {
    int n = 0;
    for (auto& icon : InterfaceEventListener::This->Enemies) n += icon->IsActiveSelf() ? 1 : 0;
    return n;
  }

  std::vector<std::string> Progressions() {
    std::vector<std::string> out;
    for (auto& e : rt->Service<engine::Analytics>().Events())
      out.push_back(std::string(engine::ProgressionStatusName(e.status)) + " " + e.name);
    return out;
  }

  ScreenFadeBehaviour* Fade() {
    for (engine::Entity* root : rt->Scenes().GetSceneByBuildIndex(1).GetRootEntities())
      if (auto* fade = root->GetComponentInChildren<ScreenFadeBehaviour>(true)) return fade;
    return nullptr;
  }
  bool FadeShown() { return Fade() != nullptr; }

  // Steps the bot's play until `done` answers true or the game time runs out.
  bool PlayUntil(const BotPlan& plan, uint64_t seed, double seconds,
                 const std::function<bool()>& done) {
    bot->Configure(plan, seed);
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      rt->Step();
      if (done()) return true;
    }
    return false;
  }
};

// The first stage's houses and the car stopped in the street carry the scenery's spark and
// the road shows the plain impact. Each effect shows at the hit and is gone after its second.
TEST_F(PlayTest, ShotsIntoScenerySparkAndIntoTheGroundShowTheImpact) {
  engine::LogCapture log;
  Boot(0);
  struct Case {
    const char* path;
    Vec3 offset;
    const char* effect;
  };
  const Case cases[] = {
      {"Stage/Field/HouseL-6", {3.0f, -4.4f, 0}, "Spark(Clone)"},
      {"Stage/Field/Car1Body", {0, 0, 0}, "Spark(Clone)"},
      {"Stage/Road", {0, 0.5f, -18}, "Impact(Clone)"},
  };
  for (const Case& c : cases) {
    engine::Entity* surface = Find(c.path);
    ASSERT_NE(surface, nullptr) << c.path;
    ShootAt(surface->GetTransform().GetPosition() + c.offset);
    auto shown = Effects(c.effect);
    ASSERT_EQ(shown.size(), 1u) << c.path;
    EXPECT_TRUE(shown[0]->IsActiveInHierarchy()) << c.path << ": the effect shows";
    EXPECT_TRUE(
        Effects(c.effect == std::string("Spark(Clone)") ? "Impact(Clone)" : "Spark(Clone)").empty())
        << c.path;
    Seconds(1.2);
    EXPECT_TRUE(Effects(c.effect).empty()) << c.path << ": the effect removes itself";
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// Every stage (and the tutorial) holds one target per enemy icon, so the row and the
// status bar's five a stage count the stage's real targets.
TEST_F(PlayTest, EveryStageHoldsAsManyTargetsAsTheInterfaceCounts) {
  const auto& scenes = rt->Scenes().BuildList();
  ASSERT_GT(scenes.size(), 4u);
  for (size_t i = 3; i < scenes.size(); ++i) {
    std::vector<std::shared_ptr<engine::Entity>> roots;
    ASSERT_TRUE(engine::LoadContentFile(
        *rt, rt->ContentDir() / "scenes" / (scenes[i] + ".scene.json"), nullptr, roots));
    size_t targets = 0;
    for (auto& root : roots) targets += root->GetComponentsInChildren<HumanBehaviour>(true).size();
    EXPECT_EQ(targets, static_cast<size_t>(GAME::STAGE_TARGET_COUNT)) << scenes[i];
  }
  Boot(0);
  ASSERT_TRUE(InterfaceEventListener::This);
  EXPECT_EQ(InterfaceEventListener::This->Enemies.size(),
            static_cast<size_t>(GAME::STAGE_TARGET_COUNT));
  EXPECT_EQ(ShownEnemyIcons(), 0) << "no target down yet";
}

// The hint outlines the living targets; the one then shot dies grey, its hat included,
// with no outline left, and one enemy icon shows the target down.
TEST_F(PlayTest, AHintedTargetShowsNoOutlineOnceDead) {
  Boot(0);
  engine::Entity* wall = Find("Stage/Field/HouseL-6");
  ASSERT_NE(wall, nullptr);
  ShootAt(wall->GetTransform().GetPosition() + Vec3(3.0f, -4.4f, 0));
  Seconds(0.7);
  Tap("Hint");
  ASSERT_FALSE(HumanBehaviour::Humans.empty());
  engine::Ref<HumanBehaviour> target = HumanBehaviour::Humans.front();
  ASSERT_TRUE(target->IsHint());
  EXPECT_GT(OutlinedSlots(*target), 0);

  ShootAt(target->GetHipsPosition());
  ASSERT_TRUE(target);
  EXPECT_FALSE(target->IsLife());
  EXPECT_EQ(OutlinedSlots(*target), 0) << "a dead target shows no outline";
  EXPECT_FALSE(target->IsHint());
  for (engine::Renderer* r : target->GetEntity().GetComponentsInChildren<engine::Renderer>(true))
    EXPECT_EQ(r->GetEntity().GetComponent<MaterialProperty>(), nullptr) << r->GetEntity().GetPath();
  EXPECT_EQ(ShownEnemyIcons(), 1);
}

// On the real content a shot bangs through the game's sound path and flashes the view, a hit
// marks the crosshair, and both sources of the background loop (the music source and the kit's
// sound table) carry the long loop, not a few seconds that repeat.
TEST_F(PlayTest, TheRealShotBangsFlashesAndMarksAndTheLoopIsLong) {
  engine::LogCapture log;
  Boot(0);
  ShotFeedback* feedback = ShotFeedback::This.Get();
  ASSERT_NE(feedback, nullptr);
  ASSERT_FALSE(HumanBehaviour::Humans.empty());
  engine::Ref<HumanBehaviour> target = HumanBehaviour::Humans.front();
  rt->Service<engine::AudioSystem>().ClearEvents();
  ShootAt(target->GetHipsPosition());
  EXPECT_FALSE(target->IsLife());
  int bangs = 0;
  for (const auto& e : rt->Service<engine::AudioSystem>().Events())
    bangs += e.clip == "Gunshot" ? 1 : 0;
  EXPECT_EQ(bangs, 1);
  ASSERT_TRUE(feedback->m_flash && feedback->m_hitMarker);
  EXPECT_TRUE(feedback->m_flash->IsActiveInHierarchy());
  EXPECT_TRUE(feedback->m_hitMarker->IsActiveInHierarchy());
  Seconds(0.7);
  EXPECT_FALSE(feedback->m_flash->IsActiveInHierarchy());
  EXPECT_FALSE(feedback->m_hitMarker->IsActiveInHierarchy());

  constexpr float kLoopSeconds = 32;
  ASSERT_TRUE(PlayerController::This);
  auto* music = PlayerController::This->GetEntity().GetComponent<engine::AudioSource>();
  ASSERT_TRUE(music != nullptr && music->GetClip());
  EXPECT_NEAR(music->GetClip()->GetLength(), kLoopSeconds, 0.01f);
  engine::Ref<engine::AudioClip> table = SoundManager::GetClip("Loop");
  ASSERT_TRUE(table);
  EXPECT_NEAR(table->GetLength(), kLoopSeconds, 0.01f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// The kill marker stays on the hit point while the view zooms back out and turns to rest:
// it leaves the screen's centre with the point, never ending on empty wall.
TEST_F(PlayTest, TheKillMarkerFollowsTheHitPointInTheWorld) {
  Boot(0);
  ShotFeedback* feedback = ShotFeedback::This.Get();
  ASSERT_TRUE(feedback != nullptr && feedback->m_hitMarker);
  // A target off the view's centre (the first in the stage's order stands clear of cover), so
  // the view turns back away from it after the shot.
  ASSERT_FALSE(HumanBehaviour::Humans.empty());
  engine::Ref<HumanBehaviour> target = HumanBehaviour::Humans.front();
  engine::Camera* lens = Framework::Camera()->Get();
  ASSERT_GT(std::abs(lens->WorldToScreenPoint(target->GetHipsPosition()).x - 270), 40)
      << "the target sits at the centre of the view";
  const Vec3 aimed = target->GetHipsPosition();
  ShootAt(aimed);
  ASSERT_FALSE(target->IsLife());
  engine::RectTransform* marker = feedback->m_hitMarker->GetRectTransform();
  auto* area = feedback->m_hitMarker->GetTransform().GetParent()->GetEntity().GetRectTransform();
  const Vec2 scale = area->GetSize() / Vec2(540, 960);
  float moved = 0;
  int frames = 0;
  for (; frames < 60 && feedback->m_hitMarker->IsActiveInHierarchy(); ++frames) {
    // Where the point the shot went through is drawn this frame, in the interface's units.
    const Vec3 p = lens->WorldToScreenPoint(aimed);
    const Vec2 expected = (Vec2(p) - Vec2(270, 480)) * scale;
    const Vec2 at = marker->GetAnchoredPosition();
    EXPECT_LT(glm::length(at - expected), 40)
        << "frame " << frames << ": the marker is off the hit";
    moved = std::max(moved, glm::length(at));
    rt->Step();
  }
  EXPECT_GT(frames, 10) << "the marker shows for a while";
  EXPECT_GT(moved, 60) << "the marker stayed at the centre while the view turned away";
}

// Mixed play with every button: the hint after a miss shows the outline, the settings
// visit stores the flipped switch, NEXT completes the stage and starts the next one with
// nothing of the old win left to run, and that stage's own win shows its sequence.
TEST_F(PlayTest, TheBotReachesHintSettingsAndNextThroughTheMouse) {
  Boot(0);
  BotPlan plan = *ParseBotPlan("mixed:0.6");
  plan.hintChance = 1;
  plan.settingsChance = 1;
  plan.nextChance = 1;

  // The settings visit comes first, at the stage start.
  ASSERT_TRUE(PlayUntil(plan, 5, 20, [&] {
    return bot->SettingsVisits() > 0 && !InterfaceEventListener::IsSuccess() &&
           rt->Settings().GetInt("NotVibration", 0) == 1;
  }));
  Seconds(0.5);
  EXPECT_FALSE(DeviceManager::UseVibrate()) << "the saved switch reached the device manager";

  bool outlined = false;
  ASSERT_TRUE(PlayUntil(plan, 5, 60, [&] {
    if (bot->HintTaps() == 0) return false;
    for (auto& h : HumanBehaviour::Humans) outlined = outlined || (h && h->IsHint());
    return true;
  }));
  EXPECT_TRUE(outlined) << "the hint tap outlines the targets";

  const int nextBefore = bot->NextTaps();
  ASSERT_TRUE(PlayUntil(plan, 5, 240, [&] { return bot->NextTaps() > nextBefore; }));
  for (int i = 0; i < 60 && Progressions().back() != "Start Stage 2"; ++i) rt->Step();
  const auto events = Progressions();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "Complete Stage 1");
  EXPECT_EQ(events.back(), "Start Stage 2");
  // The old win's fade (at 2 s) and its next-stage step (at 2.85 s) must not reach stage 2.
  bool fade = false;
  for (int i = 0; i < 3 * 60; ++i) {
    rt->Step();
    fade = fade || FadeShown();
  }
  EXPECT_FALSE(fade);
  EXPECT_EQ(GameBehaviour::stageIndex, 1);
  auto movesOn = [](const std::vector<std::string>& all) {
    int n = 0;
    for (auto& e : all) n += e.rfind("Fail", 0) == 0 ? 0 : 1;
    return n;
  };
  EXPECT_EQ(movesOn(Progressions()), movesOn(events)) << "no second Complete or Start";

  // Stage 2 won as well, and left to move on by itself: its own success view and fade show.
  plan.nextChance = 0;
  bool success = false;
  EXPECT_TRUE(PlayUntil(plan, 5, 240, [&] {
    success = success || InterfaceEventListener::IsSuccess();
    return success && FadeShown();
  }));
  EXPECT_TRUE(success);
}

// After a win the screen goes black only over the stage change: the next stage shows within a
// moment of its start, and no press raises the scope while the fade is over the screen.
TEST_F(PlayTest, TheNextStageOpensWithoutADarkWaitAndNoScopeUnderTheFade) {
  Boot(0);
  ASSERT_TRUE(PlayUntil(*ParseBotPlan("perfect"), 7, 120, [&] {
    return !Progressions().empty() && Progressions().back() == "Start Stage 2";
  }));
  int darkFrames = 0, fadeFrames = 0;
  for (int frame = 0; frame < 120; ++frame) {
    if (ScreenFadeBehaviour* fade = Fade()) {
      ++fadeFrames;
      auto* group = fade->GetEntity().GetComponent<engine::CanvasGroup>();
      ASSERT_NE(group, nullptr);
      darkFrames += group->GetAlpha() > 0.5f ? 1 : 0;
      EXPECT_NE(PlayerController::This->Pick({270, 480}), nullptr)
          << "frame " << frame << ": the fade takes the touch";
      tagTouch* touch = TouchInterface::GetTouch(0);
      EXPECT_FALSE(touch != nullptr && touch->Is(PlayerController::This.Get()))
          << "frame " << frame << ": the scope went up under the fade";
    }
    rt->Step();
  }
  EXPECT_LE(darkFrames, 12) << "at most a fifth of a second of black after the stage start";
  EXPECT_LE(fadeFrames, 40);
  EXPECT_FALSE(FadeShown());
}

// Missing every shot loses the stage; the restart tapped through the mouse gives the
// stage back with every bullet and every target.
TEST_F(PlayTest, RestartAfterALossGivesEveryBulletBack) {
  Boot(0);
  ASSERT_TRUE(PlayerBehaviour::This);
  const int bullets = PlayerBehaviour::Lifes();
  ASSERT_GT(bullets, 0);
  engine::Ref<StageBehaviour> lost = StageBehaviour::This;
  ASSERT_TRUE(PlayUntil(*ParseBotPlan("miss"), 1, 120, [&] { return bot->RestartTaps() > 0; }));
  auto shownBullets = [] {
    int n = 0;
    for (auto& icon : InterfaceEventListener::This->Bullets) n += icon->IsActiveSelf() ? 1 : 0;
    return n;
  };
  // The restarted stage at its start, before the bot's next shot.
  EXPECT_TRUE(PlayUntil(*ParseBotPlan("miss"), 1, 5, [&] {
    return StageBehaviour::This && StageBehaviour::This != lost && shownBullets() == bullets &&
           PlayerBehaviour::Lifes() == bullets &&
           HumanBehaviour::GetLifes() == GAME::STAGE_TARGET_COUNT;
  }));
  EXPECT_FALSE(InterfaceEventListener::IsFailed());
  EXPECT_EQ(GameBehaviour::stageIndex, 0);
}

}  // namespace
}  // namespace longshot
