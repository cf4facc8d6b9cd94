// The kill as a moment, on the real content: the scope stays up a moment on a hit; the last
// kill of a stage plays the bullet cam (slowed time, its own camera riding the bullet, the
// kill landing on arrival), which ends on its own or on a tap and gives time back; a shot to
// the head says so; a body, scenery and a kill each sound their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/real_game_test.h"
#include "gameplay/bullet_cam.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/humanoid_node.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_controller.h"
#include "gameplay/stage_score.h"
#include "gameplay/text_behaviour.h"
#include "platform/audio/audio_system.h"
#include "platform/core/entity.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"
#include "spine/framework.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

using engine::Vec3;

class KillMomentTest : public RealGameTest {
 protected:
  void Boot(int stageIndex) {
    StartAndWaitForTheStage(stageIndex);
    Seconds(1);
  }

  static Vec3 Head(HumanBehaviour& h) {
    return h.GetEntity().GetComponentInChildren<HumanoidHead>()->GetPosition();
  }

  std::vector<engine::Ref<HumanBehaviour>> Living() {
    std::vector<engine::Ref<HumanBehaviour>> out;
    for (auto& h : HumanBehaviour::Humans)
      if (h && h->IsLife()) out.push_back(h);
    return out;
  }

  // Shoots every target but one in the head, each once the scope is ready again.
  void KillAllButOne() {
    auto living = Living();
    ASSERT_GE(living.size(), 2u);
    for (size_t i = 0; i + 1 < living.size(); ++i) {
      engine::Ref<HumanBehaviour> target = living[i];
      ShootAt([target] { return Head(*target); });
      ASSERT_FALSE(target->IsLife()) << "shot " << i << " missed";
      EXPECT_FALSE(BulletCam::Running()) << "the bullet cam ran before the last kill";
      Seconds(1.2);
    }
  }

  std::string AlertText() {
    auto* alert = InterfaceEventListener::This->m_alert.Get();
    return alert != nullptr && alert->Text() != nullptr ? alert->Text()->GetText() : "";
  }

  int Played(const std::string& clip) {
    int n = 0;
    for (const auto& e : rt->Service<engine::AudioSystem>().Events()) n += e.clip == clip ? 1 : 0;
    return n;
  }

  float Scale() { return rt->GetTime().timeScale; }
};

TEST_F(KillMomentTest, AHitHoldsTheScopeAndAHeadshotSaysSoAndSoundsFleshAndTheSting) {
  Boot(0);
  engine::Ref<HumanBehaviour> target = Living().front();
  rt->Service<engine::AudioSystem>().ClearEvents();
  ShootAt([target] { return Head(*target); });
  ASSERT_FALSE(target->IsLife());
  EXPECT_EQ(AlertText(), "HEADSHOT");
  EXPECT_EQ(StageScore::Headshots(), 1);
  EXPECT_EQ(Played("Impact_Flesh"), 1);
  EXPECT_EQ(Played("Kill"), 1);
  EXPECT_EQ(Played("Impact_Scenery"), 0);
  engine::Entity* scope = InterfaceEventListener::This->m_scope.Get();
  ASSERT_NE(scope, nullptr);
  Seconds(0.35);
  EXPECT_TRUE(scope->IsActiveInHierarchy()) << "the scope went down at once on the hit";
  EXPECT_TRUE(PlayerController::IsHolding());
  Seconds(0.3);
  EXPECT_FALSE(scope->IsActiveInHierarchy()) << "the scope stayed up past its moment";

  // A body shot kills without the headshot's word; a shot into the sky above sounds no
  // impact at all, one into the ground the scenery's.
  Seconds(1);
  engine::Ref<HumanBehaviour> second = Living().front();
  ShootAt([second] { return second->GetHipsPosition(); });
  ASSERT_FALSE(second->IsLife());
  EXPECT_NE(AlertText(), "HEADSHOT");
  EXPECT_EQ(StageScore::Headshots(), 1);
  Seconds(1.2);
  rt->Service<engine::AudioSystem>().ClearEvents();
  ShootAt(Framework::Camera()->GetRawCameraTransform()->GetPosition() + Vec3(0, -1.5f, 4));
  EXPECT_EQ(Played("Impact_Scenery"), 1);
  EXPECT_EQ(Played("Impact_Flesh"), 0);
  EXPECT_EQ(StageScore::Misses(), 1);
}

TEST_F(KillMomentTest, TheLastKillRidesTheBulletInSlowTimeAndEndsOnItsOwn) {
  Boot(0);
  KillAllButOne();
  engine::Ref<HumanBehaviour> last = Living().front();
  engine::Camera* main = Framework::Camera()->Get();
  const uint32_t mask = main->GetCullingMask().bits;
  ShootAt([last] { return Head(*last); });
  BulletCam* cam = BulletCam::This.Get();
  ASSERT_NE(cam, nullptr);
  ASSERT_TRUE(BulletCam::Running());
  // In flight the target still stands; the bullet nears it and its camera shows the scene.
  EXPECT_TRUE(last->IsLife());
  ASSERT_NE(cam->BulletEntity(), nullptr);
  ASSERT_NE(cam->View(), nullptr);
  EXPECT_EQ(main->GetCullingMask().bits, 0u);
  const float before = glm::length(cam->BulletEntity()->GetTransform().GetPosition() - Head(*last));
  Seconds(0.3);
  EXPECT_NEAR(Scale(), cam->fTimeScale, 0.02f);
  EXPECT_LT(glm::length(cam->BulletEntity()->GetTransform().GetPosition() - Head(*last)), before);
  EXPECT_TRUE(last->IsLife());
  EXPECT_FALSE(InterfaceEventListener::IsSuccess());
  // Arrived within about a second of real time; then the hold on the fall.
  Seconds(0.9);
  EXPECT_TRUE(cam->Arrived());
  EXPECT_FALSE(last->IsLife());
  EXPECT_TRUE(BulletCam::Running());
  EXPECT_FALSE(InterfaceEventListener::IsSuccess());
  Seconds(1.3);
  EXPECT_FALSE(BulletCam::Running()) << "the bullet cam did not end on its own";
  EXPECT_EQ(main->GetCullingMask().bits, mask);
  Seconds(0.2);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_TRUE(InterfaceEventListener::IsSuccess());
}

TEST_F(KillMomentTest, ATapSkipsTheBulletCamAndGivesTimeBack) {
  Boot(0);
  KillAllButOne();
  engine::Ref<HumanBehaviour> last = Living().front();
  ShootAt([last] { return Head(*last); });
  ASSERT_TRUE(BulletCam::Running());
  Seconds(0.2);
  ASSERT_TRUE(last->IsLife());
  auto& input = rt->Service<engine::Input>();
  input.PressMouse(0, {100, 700});
  rt->Step();
  input.ReleaseMouse(0, {100, 700});
  rt->Step();
  EXPECT_FALSE(BulletCam::Running());
  EXPECT_FALSE(last->IsLife()) << "the skipped kill did not land";
  Seconds(0.2);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_TRUE(InterfaceEventListener::IsSuccess());
  // The tap was the skip's, not a new shot's.
  EXPECT_FALSE(TouchInterface::GetTouch(0) != nullptr &&
               TouchInterface::GetTouch(0)->Is(PlayerController::This.Get()));
}

}  // namespace
}  // namespace longshot
