// The stage set on the real content, headless: every stage opens facing its targets and
// opens so again after a restart; cover hides part of a figure and a shot into that part
// strikes the cover; walkers walk and the wheel's riders ride round with it; the tutorial
// is not won by a tap without aiming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/real_game_test.h"
#include "camera/camera_behaviour.h"
#include "framework/application_behaviour.h"
#include "framework/declare.h"
#include "framework/game_service.h"
#include "framework/screen_behaviour.h"
#include "gameplay/attach_behaviour.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/humanoid_node.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_controller.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/stage_view.h"
#include "gameplay/text_behaviour.h"
#include "input/touch_interface.h"
#include "kit/ui/gradient_background.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "spine/framework.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

using engine::Vec2;
using engine::Vec3;

class StageSetTest : public RealGameTest {
 protected:
  void Boot(int stageIndex) {
    StartAndWaitForTheStage(stageIndex);
    Seconds(1);
  }

  engine::Transform& Rig() { return Framework::Camera()->GetEntity().GetTransform(); }
  engine::Transform& Raw() { return *Framework::Camera()->GetRawCameraTransform(); }

  StageView* View() {
    return StageBehaviour::This ? StageBehaviour::This->GetEntity().GetComponent<StageView>()
                                : nullptr;
  }

  HumanBehaviour* Named(const std::string& prefix) {
    for (auto& h : HumanBehaviour::Humans)
      if (h && h->IsLife() && h->GetEntity().GetPath().find(prefix) != std::string::npos)
        return h.Get();
    return nullptr;
  }

  static Vec3 Head(HumanBehaviour& h) {
    return h.GetEntity().GetComponentInChildren<HumanoidHead>()->GetPosition();
  }

  // What a ray from the eye towards `point` meets first: the target it belongs to, or none
  // for scenery (and `scenery` set).
  HumanBehaviour* Meets(Vec3 point, bool& scenery) {
    const Vec3 eye = Raw().GetPosition();
    const uint32_t mask = (1u << LAYER::FIELD) | (1u << LAYER::TARGET);
    engine::RaycastHit hit;
    scenery = false;
    if (!engine::Physics::Raycast(*rt, engine::Ray(eye, point - eye), 300, engine::LayerMask{mask},
                                  hit) ||
        hit.collider == nullptr)
      return nullptr;
    auto* h = hit.collider->GetEntity().GetComponentInParent<HumanBehaviour>();
    scenery = h == nullptr;
    return h;
  }

  // The share of the living targets whose hips show on the screen.
  float ShareInView() {
    engine::Camera* lens = Framework::Camera()->Get();
    int in = 0, all = 0;
    for (auto& h : HumanBehaviour::Humans) {
      if (!h || !h->IsLife()) continue;
      ++all;
      Vec3 p = lens->WorldToScreenPoint(h->GetHipsPosition());
      in += p.z > 0 && p.x >= 0 && p.x <= 540 && p.y >= 0 && p.y <= 960 ? 1 : 0;
    }
    return all > 0 ? static_cast<float>(in) / static_cast<float>(all) : 0;
  }
};

// Each setting opens on its own view and sky: the rig stands where the stage says, the aim
// straight ahead, and most of the targets show in the opening view. Turned away and
// restarted, the stage opens the same way again.
TEST_F(StageSetTest, EachStageOpensFacingItsTargetsAndARestartResetsTheView) {
  struct Case {
    int stageIndex;
    const char* setting;
  };
  const Case cases[] = {{0, "street"}, {4, "park"}, {8, "rooftops"}, {12, "warehouse"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    MakeRuntime(nullptr);
    Boot(c.stageIndex);
    StageView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_LT(glm::length(Rig().GetPosition() - view->vPosition), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(Rig().GetRotation(), engine::EulerToQuat(view->vEuler))), 0.9999f);
    EXPECT_GT(std::abs(Raw().GetLocalRotation().w), 0.9999f) << "the aim straight ahead";
    EXPECT_GE(ShareInView(), 0.6f);
    GradientBackground* sky = nullptr;
    for (engine::Entity* root : rt->Scenes().GetSceneByBuildIndex(2).GetRootEntities())
      if ((sky = root->GetComponentInChildren<GradientBackground>()) != nullptr) break;
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->topColor, view->topColor) << "the stage's own sky";

    // Looking elsewhere when the stage starts over.
    Raw().LookAt(Raw().GetPosition() + Vec3(-30, 25, 5));
    engine::Ref<StageBehaviour> before = StageBehaviour::This;
    ApplicationBehaviourBase::This->Game->StageRestart();
    for (int i = 0; i < 120 && (StageBehaviour::This == before || !StageBehaviour::This); ++i)
      rt->Step();
    ASSERT_TRUE(StageBehaviour::This && StageBehaviour::This != before);
    rt->Step();
    EXPECT_GT(std::abs(Raw().GetLocalRotation().w), 0.9999f) << "the view was reset";
    EXPECT_GE(ShareInView(), 0.6f);
  }
}

// The hit test counts only the body that shows: behind a window sill (the street), a
// gondola's side (the park) or a low crate (the warehouse), a shot at the hips strikes the
// cover and the target lives; a shot at the head kills it.
TEST_F(StageSetTest, CoverHidesPartOfTheBodyAndTakesTheShotsAimedThere) {
  struct Case {
    int stageIndex;
    const char* target;  // a part of the target's path
    const char* cover;
  };
  const Case cases[] = {
      {17, "Stage/Target", "a window sill"},
      {4, "Stage/Rider", "a gondola's side"},
      {12, "Stage/Target", "a low crate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cover);
    MakeRuntime(nullptr);
    Boot(c.stageIndex);
    // The first target of that kind whose hips are hidden but whose head shows.
    HumanBehaviour* target = nullptr;
    for (auto& h : HumanBehaviour::Humans) {
      if (!h || h->GetEntity().GetPath().find(c.target) != 0) continue;
      bool hipsOnScenery = false, headOnScenery = false;
      if (Meets(h->GetHipsPosition(), hipsOnScenery) == nullptr && hipsOnScenery &&
          Meets(Head(*h), headOnScenery) == h.Get()) {
        target = h.Get();
        break;
      }
    }
    ASSERT_NE(target, nullptr) << "no target behind " << c.cover;
    const int lives = HumanBehaviour::GetLifes();
    ShootAt([&] { return target->GetHipsPosition(); });
    EXPECT_TRUE(target->IsLife()) << "the cover took the shot";
    EXPECT_EQ(HumanBehaviour::GetLifes(), lives);
    Seconds(1.2);
    ShootAt([&] { return Head(*target); });
    EXPECT_FALSE(target->IsLife()) << "the head shows above " << c.cover;
  }
}

// A walker crosses the roof on the level; a rider goes round with the wheel in its gondola,
// which hangs upright from a seat always as far from the hub.
TEST_F(StageSetTest, WalkersWalkAndRidersRideRoundTheWheel) {
  Boot(8);  // the rooftops: one walker
  HumanBehaviour* walker = Named("Stage/Walker");
  ASSERT_NE(walker, nullptr);
  const Vec3 a = walker->GetHipsPosition();
  Seconds(2);
  const Vec3 b = walker->GetHipsPosition();
  EXPECT_GT(glm::length(b - a), 1.0f) << "it walks";
  EXPECT_LT(std::abs(b.y - a.y), 0.01f) << "on the level";

  MakeRuntime(nullptr);
  Boot(4);  // the park: one rider
  HumanBehaviour* rider = Named("Stage/Rider");
  ASSERT_NE(rider, nullptr);
  engine::Transform* hub = nullptr;
  for (engine::Entity* root : GameBehaviour::GetCurrentStageScene().GetRootEntities())
    if (engine::Transform* t = root->GetTransform().Find("FerrisWheel/Wheel")) hub = t;
  ASSERT_NE(hub, nullptr);
  auto* attach =
      rider->GetEntity().GetTransform().GetParent()->GetEntity().GetComponent<AttachBehaviour>();
  ASSERT_TRUE(attach != nullptr && attach->target);
  engine::Transform& seat = *attach->target;
  const Vec3 centre = hub->GetPosition();
  const Vec3 start = rider->GetHipsPosition();
  const float radius = glm::length(seat.GetPosition() - centre);
  const Vec3 inSeat = start - seat.GetPosition();
  for (int second = 0; second < 4; ++second) {
    Seconds(1);
    EXPECT_NEAR(glm::length(seat.GetPosition() - centre), radius, 0.01f) << "round the hub";
    EXPECT_LT(glm::length(rider->GetHipsPosition() - seat.GetPosition() - inSeat), 0.01f)
        << "in its gondola";
    EXPECT_GT(seat.Up().y, 0.999f) << "the gondola hangs upright";
  }
  EXPECT_GT(glm::length(rider->GetHipsPosition() - start), 1.0f) << "it rides round";
}

// Every target of the tutorial and the forty stages comes under the crosshair with one slow
// stroke from the opening view: a stroke as long as the screen is wide at 1:1 in the scope
// (full aim weight, the player's default sensitivity) turns the view that far, in any
// direction. A standing figure's hips and head must both be within it; a walker or a rider
// at some moment of its walk or ride, watched for a whole turn of the wheel.
TEST_F(StageSetTest, EveryTargetIsWithinOneSwipeOfTheOpeningView) {
  constexpr float kWatch = 65;  // seconds; the slowest wheel turns once in 60
  for (int stage = -1; stage < 40; ++stage) {
    SCOPED_TRACE(stage < 0 ? std::string("the tutorial") : "stage " + std::to_string(stage + 1));
    MakeRuntime(nullptr);
    if (stage < 0) {
      ASSERT_TRUE(rt->Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single));
      for (int i = 0; i < 600 && !(StageBehaviour::This && !LogoScreen::Active()); ++i) rt->Step();
      ASSERT_TRUE(GameBehaviour::IsTutorial());
    } else {
      StartAndWaitForTheStage(stage);
    }
    rt->Step();
    PlayerController* player = PlayerController::This.Get();
    ASSERT_NE(player, nullptr);
    const float swipe =
        player->fCameraMoveWeight * ScreenBehaviour::GetScreenSize() * player->fDragScale * 540.0f;
    ASSERT_GT(swipe, 8.0f);
    ASSERT_LT(swipe, 9.0f);
    const Vec3 eye = Raw().GetPosition();
    const Vec3 forward = Raw().Forward();
    auto turn = [&](Vec3 p) {
      return glm::degrees(
          std::acos(std::clamp(glm::dot(glm::normalize(p - eye), forward), -1.0f, 1.0f)));
    };
    std::vector<engine::Ref<HumanBehaviour>> targets(HumanBehaviour::Humans.begin(),
                                                     HumanBehaviour::Humans.end());
    ASSERT_EQ(targets.size(), static_cast<size_t>(GAME::STAGE_TARGET_COUNT));
    std::vector<float> best(targets.size(), 180.0f);
    for (int frame = 0; frame < static_cast<int>(kWatch * 60); ++frame) {
      bool all = true;
      for (size_t i = 0; i < targets.size(); ++i) {
        HumanBehaviour* h = targets[i].Get();
        ASSERT_NE(h, nullptr);
        best[i] = std::min(best[i], std::max(turn(h->GetHipsPosition()), turn(Head(*h))));
        all = all && best[i] <= swipe;
      }
      if (all) break;
      rt->Step();
    }
    for (size_t i = 0; i < targets.size(); ++i)
      EXPECT_LE(best[i], swipe) << targets[i]->GetEntity().GetPath() << " is " << best[i]
                                << " degrees off the opening view";
  }
}

// The tutorial's label names it, so it is not taken for the first stage, which counts up
// from 1 as ever.
TEST_F(StageSetTest, TheTutorialIsNamedAndTheFirstStageNumbered) {
  auto label = [] { return InterfaceEventListener::This->m_stageLabel->Text()->GetText(); };
  ASSERT_TRUE(rt->Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single));
  for (int i = 0; i < 600 && !(StageBehaviour::This && !LogoScreen::Active()); ++i) rt->Step();
  ASSERT_TRUE(GameBehaviour::IsTutorial());
  EXPECT_EQ(label(), "TUTORIAL");
  rt->Settings().SetInt("Tutorial", 1);  // as its win stores
  ApplicationBehaviourBase::This->Game->NextStage();
  for (int i = 0; i < 120 && GameBehaviour::IsTutorial(); ++i) rt->Step();
  ASSERT_FALSE(GameBehaviour::IsTutorial());
  Seconds(1);
  EXPECT_EQ(label(), "STAGE 1");
}

// No tutorial target stands straight ahead: pressing and releasing without a drag hits none.
TEST_F(StageSetTest, TheTutorialIsNotWonByATapWithoutAiming) {
  ASSERT_TRUE(rt->Scenes().LoadSceneAsync(0, engine::LoadSceneMode::Single));
  for (int i = 0; i < 600 && !(StageBehaviour::This && !LogoScreen::Active()); ++i) rt->Step();
  ASSERT_TRUE(GameBehaviour::IsTutorial());
  Seconds(1);
  auto& input = rt->Service<engine::Input>();
  for (int tap = 0; tap < 3; ++tap) {
    input.PressMouse(0, {270, 480});
    Seconds(0.5);
    input.ReleaseMouse(0, {270, 480});
    Seconds(1.5);
  }
  EXPECT_EQ(HumanBehaviour::GetLifes(), GAME::STAGE_TARGET_COUNT);
}

}  // namespace
}  // namespace longshot
