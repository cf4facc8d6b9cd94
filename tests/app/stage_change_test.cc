// The interface over a change of stage, on the real content headless: after RESTART, after
// NEXT and after the win's own advance, nothing of the stage left behind shows while the next
// one comes, and the interface is the new stage's in the first frame drawn with it.
#include <gtest/gtest.h>

#include <string>

#include "app/real_game_test.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/text_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/ui/text.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

enum class Change { Restart, Next, Advance };

class StageChangeTest : public RealGameTest, public ::testing::WithParamInterface<Change> {
 protected:
  static bool On(const engine::Ref<engine::Entity>& e) { return e && e->IsActiveInHierarchy(); }
  static InterfaceEventListener& Ui() { return *InterfaceEventListener::This; }
  static bool TargetPanelShown() {
    return Ui().m_target_text && Ui().m_target_text->GetEntity().IsActiveInHierarchy();
  }
  static int Shown(const std::vector<engine::Ref<engine::Entity>>& icons) {
    int n = 0;
    for (auto& icon : icons) n += On(icon) ? 1 : 0;
    return n;
  }
  static std::string StageLabel() { return Ui().m_stageLabel->Text()->GetText(); }

  // Every bullet into the sky: the stage is lost.
  void LoseTheStage() {
    const int bullets = PlayerBehaviour::Lifes();
    for (int i = 0; i < bullets; ++i) {
      const engine::Vec3 eye = Framework::Camera()->GetRawCameraTransform()->GetPosition();
      ShootAt(eye + engine::Vec3(0, 100, 0));
      Seconds(1);
    }
    for (int i = 0; i < 120 && !InterfaceEventListener::IsFailed(); ++i) rt->Step();
    ASSERT_TRUE(InterfaceEventListener::IsFailed());
  }
  // The built-in player wins the stage.
  void WinTheStage() {
    bot->Configure(*ParseBotPlan("perfect"), 7);
    for (int i = 0; i < 120 * 60 && !InterfaceEventListener::IsSuccess(); ++i) rt->Step();
    ASSERT_TRUE(InterfaceEventListener::IsSuccess());
  }

  // Steps until a new stage is up; with `left` (the player's tap has left the stage), checks
  // each frame that nothing of the stage left shows.
  void StepToTheNewStage(const StageBehaviour* stage, bool left) {
    for (int frames = 0; frames < 600 && StageBehaviour::This.Get() == stage; ++frames) {
      rt->Step();
      if (StageBehaviour::This.Get() != stage || !left) continue;
      EXPECT_FALSE(On(Ui().m_hint)) << "frame " << frames << ": the hint bulb of the stage left";
      EXPECT_FALSE(On(Ui().m_status))
          << "frame " << frames << ": the LEVEL panel of the stage left";
      EXPECT_FALSE(TargetPanelShown()) << "frame " << frames << ": the counter of the stage left";
    }
  }

  // The interface as the stage of that index opens, before any touch.
  void ExpectTheOpening(int stageIndex) {
    StageBehaviour* stage = StageBehaviour::This.Get();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->HasBegun()) << "the stage is drawn before it started";
    EXPECT_EQ(GameBehaviour::stageIndex, stageIndex);
    const std::string number = std::to_string(stageIndex + 1);
    EXPECT_EQ(StageLabel(), "STAGE " + number);
    EXPECT_FALSE(On(Ui().m_hint)) << "the hint bulb before any miss";
    EXPECT_FALSE(On(Ui().m_alert->_Entity())) << "an alert before any shot";
    EXPECT_FALSE(InterfaceEventListener::IsSuccess());
    EXPECT_FALSE(InterfaceEventListener::IsFailed());
    EXPECT_FALSE(On(Ui().m_scope));
    EXPECT_TRUE(On(Ui().m_status));
    EXPECT_EQ(Ui().m_level_text->GetText(), "LEVEL " + number);
    EXPECT_TRUE(TargetPanelShown());
    EXPECT_EQ(Ui().m_target_text->GetText(),
              "0/" + std::to_string(StageBehaviour::GetRoundCount()));
    // The enemy row (no target down yet) and the stage's own bullets.
    EXPECT_TRUE(On(Ui().m_PlayView)) << "no enemy row or bullets until the first press";
    EXPECT_EQ(Shown(Ui().Enemies), 0);
    ASSERT_NE(PlayerBehaviour::This.Get(), nullptr);
    EXPECT_EQ(Shown(Ui().Bullets), PlayerBehaviour::This->GetBullets());
    EXPECT_GT(Shown(Ui().Bullets), 0);
  }
};

TEST_P(StageChangeTest, TheNewStageOpensWithItsOwnInterfaceInItsFirstFrame) {
  StartAndWaitForTheStage(0);
  Seconds(1);
  ExpectTheOpening(0);
  engine::Ref<StageBehaviour> left = StageBehaviour::This;
  int next = 0;
  switch (GetParam()) {
    case Change::Restart:
      LoseTheStage();
      ASSERT_TRUE(On(Ui().m_hint)) << "the misses showed the hint";
      Tap("Restart");
      break;
    case Change::Next:
      WinTheStage();
      // NEXT is a player's tap once the success view has come in.
      Seconds(1);
      Tap("Next");
      next = 1;
      break;
    case Change::Advance:
      WinTheStage();
      next = 1;
      break;
  }
  StepToTheNewStage(left.Get(), GetParam() != Change::Advance);
  ASSERT_NE(StageBehaviour::This.Get(), left.Get()) << "no new stage";
  ExpectTheOpening(next);
}

// A tap on NEXT that goes down and up within one frame (a quick finger, or a mouse click read
// in one go) is the button's alone: the stage that opens under it fires no shot.
TEST_F(StageChangeTest, AQuickTapOnNextFiresNoShotInTheNewStage) {
  StartAndWaitForTheStage(0);
  Seconds(1);
  WinTheStage();
  bot->Stop();
  Seconds(1);
  engine::Ref<StageBehaviour> left = StageBehaviour::This;
  auto point = ButtonPoint(*rt, "Next");
  ASSERT_TRUE(point);
  auto& input = rt->Service<engine::Input>();
  input.PressMouse(0, *point);
  input.ReleaseMouse(0, *point);
  StepToTheNewStage(left.Get(), true);
  ASSERT_NE(StageBehaviour::This.Get(), left.Get());
  for (int i = 0; i < 30; ++i) rt->Step();
  EXPECT_EQ(PlayerBehaviour::Lifes(), PlayerBehaviour::This->GetBullets()) << "a shot was fired";
  EXPECT_FALSE(On(Ui().m_alert->_Entity()));
}

INSTANTIATE_TEST_SUITE_P(Changes, StageChangeTest,
                         ::testing::Values(Change::Restart, Change::Next, Change::Advance),
                         [](const auto& info) {
                           switch (info.param) {
                             case Change::Restart:
                               return "Restart";
                             case Change::Next:
                               return "Next";
                             default:
                               return "Advance";
                           }
                         });

}  // namespace
}  // namespace longshot
