// Stars and the stage map on the real content: the stars a win earns, stored per stage with
// the best kept and shown on the success view; the map of the stages, the tutorial first, the
// ones past the first unbeaten stage locked, an open one played from its tile.
#include <gtest/gtest.h>

#include <string>

#include "app/real_game_test.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/stage_map.h"
#include "gameplay/stage_score.h"
#include "kit/animation/ui_number_animation.h"
#include "kit/ui/list_indicator.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"

using namespace kit;
using namespace sniper;

namespace longshot {
namespace {

// Adds nothing to the fixture: the tests take rt, bot and the stepping helpers from RealGameTest,
// and the class gives them a suite name of their own.
class StarsTest : public RealGameTest {};

// Each case takes away one star at a time. The clear itself is worth one, no miss a second, and
// headshots a third: 3 of 5 targets are enough, 2 of 5 are not. So one miss with 3 of 5 gives 2
// stars, and two misses with no headshot leave the 1 for the clear. With no targets, zero
// headshots still count as enough.
TEST_F(StarsTest, StarsCountTheClearNoMissAndHeadshotsAndTheBestIsKept) {
  struct Case {
    int misses, headshots, targets, stars;
  };
  for (const Case& c : {Case{0, 3, 5, 3}, Case{1, 3, 5, 2}, Case{0, 2, 5, 2}, Case{2, 0, 5, 1},
                        Case{0, 2, 2, 3}, Case{0, 0, 0, 3}})
    EXPECT_EQ(StageScore::Stars(c.misses, c.headshots, c.targets), c.stars)
        << c.misses << " " << c.headshots << " " << c.targets;
  EXPECT_EQ(StageScore::Key(7), "StageStars7");
  EXPECT_EQ(StageScore::Best(4), 0);
  // Record returns the best after storing, not the stars passed in, so recording 1 over a stored 2
  // gives 2 back.
  EXPECT_EQ(StageScore::Record(4, 2), 2);
  EXPECT_EQ(StageScore::Record(4, 1), 2) << "a worse win keeps the best";
  EXPECT_EQ(rt->Settings().GetInt("StageStars4", 0), 2);
  EXPECT_EQ(StageScore::Record(4, 3), 3);
  EXPECT_EQ(StageScore::Best(4), 3);
  EXPECT_EQ(StageScore::Best(5), 0) << "each stage its own";
  // Written straight into the settings, past Record, so it is the reading in Best that has to
  // bring the 9 down to 3.
  rt->Settings().SetInt("StageStars6", 9);
  EXPECT_EQ(StageScore::Best(6), 3) << "a stored value out of range reads as its nearest";
}

TEST_F(StarsTest, APerfectWinShowsAndStoresThreeStarsAndAMissedShotCostsOne) {
  // The stage is started by its index, from 0, while stars are stored by stage number, from 1: the
  // win below lands in StageStars1.
  StartAndWaitForTheStage(0);
  bot->Configure(*ParseBotPlan("perfect"), 7);
  for (int i = 0; i < 60 * 90 && !InterfaceEventListener::IsSuccess(); ++i) rt->Step();
  ASSERT_TRUE(InterfaceEventListener::IsSuccess());
  ASSERT_TRUE(StarRow::This);
  // The row knows its stars in the very frame of the win; the count and the star scales are
  // animated and are read only after the wait below.
  EXPECT_EQ(StarRow::This->Shown(), 3);
  EXPECT_EQ(rt->Settings().GetInt("StageStars1", 0), 3);
  Seconds(1.2);
  EXPECT_EQ(StarRow::This->m_count->Number(), 3) << "the count climbed to the stars";
  for (auto& star : StarRow::This->m_stars)
    EXPECT_NEAR(star->GetTransform().GetLocalScale().x, 1, 0.01f) << "each star popped in";
  // A second, worse win of the same stage keeps the three.
  StageScore::Begin(5);
  // Five headshots on five targets and one miss: the clear and the headshots count, the star for
  // no miss is lost, which makes 2.
  for (int i = 0; i < 5; ++i) StageScore::Kill(true);
  StageScore::Miss();
  EXPECT_EQ(StageScore::Stars(), 2);
  // Stage 1 already holds the 3 of the win above, so recording 2 has to return 3.
  EXPECT_EQ(StageScore::Record(1, StageScore::Stars()), 3);
}

TEST_F(StarsTest, TheMapOpensTheStagesUpToTheFirstUnbeatenAndPlaysATile) {
  // Stars for stages 1 to 3 make stage 4 the first unbeaten one: it is open although it has no
  // stars, and 5 is the first locked.
  rt->Settings().SetInt("StageStars1", 3);
  rt->Settings().SetInt("StageStars2", 1);
  rt->Settings().SetInt("StageStars3", 2);
  StartAndWaitForTheStage(0);
  Seconds(0.5);
  EXPECT_TRUE(StageScore::IsOpen(0));
  EXPECT_TRUE(StageScore::IsOpen(4));
  EXPECT_FALSE(StageScore::IsOpen(5));
  Tap("Stages");
  ASSERT_TRUE(StageMap::IsOpen());
  StageMap* map = StageMap::This.Get();
  // The count takes in the tutorial at position 0, so a tile's position in Tiles() is also its
  // stage number and can be compared with 4 directly.
  const int count = GameBehaviour::GetEndStageIndex() + 1;
  ASSERT_EQ(static_cast<int>(map->Tiles().size()), count);
  EXPECT_EQ(map->TileNumber(*map->Tiles().front()), 0) << "the tutorial first";
  for (int n = 0; n < count; ++n) {
    engine::Entity& tile = *map->Tiles()[n];
    const bool open = n <= 4;
    EXPECT_EQ(tile.GetComponent<engine::Button>()->GetInteractable(), open) << n;
    EXPECT_EQ(tile.GetTransform().Find("Lock")->GetEntity().IsActiveSelf(), !open) << n;
  }
  // Rounded up, so that a last page that is only partly filled still counts: 10 tiles at 4 a page
  // would give (10 + 3) / 4 = 3 pages.
  EXPECT_EQ(map->PageCount(), (count + map->nPerPage - 1) / map->nPerPage);
  ASSERT_TRUE(map->m_indicator);
  EXPECT_EQ(map->m_indicator->ListNum(), map->PageCount());
  EXPECT_EQ(map->Page(), 0);
  Tap("MapNext");
  Seconds(0.5);
  EXPECT_EQ(map->Page(), 1);
  EXPECT_EQ(map->m_indicator->SelectedIndex(), 1);
  Tap("MapPrev");
  Seconds(0.5);
  EXPECT_EQ(map->Page(), 0);
  // A locked tile does nothing; an open one plays its stage.
  map->Play(7);
  // Stage 7 lies past the open ones, so the refused call must leave the map up.
  EXPECT_TRUE(StageMap::IsOpen());
  map->Play(3);
  EXPECT_FALSE(StageMap::IsOpen());
  // The map closes at once, but the stage changes some frames later, so the test steps until the
  // number is 3, for at most 120 frames.
  for (int i = 0; i < 120 && GameBehaviour::GetStageNumber() != 3; ++i) rt->Step();
  Seconds(1);
  EXPECT_EQ(GameBehaviour::GetStageNumber(), 3);
  ASSERT_TRUE(StageBehaviour::This);
  EXPECT_EQ(GameBehaviour::GetCurrentStageScene().GetName(), "Stage03");
}

}  // namespace
}  // namespace longshot
