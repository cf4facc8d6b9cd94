/*
 * Drives the static advert calls of AdManager against a scripted provider and checks which
 * callbacks run, in which frame and in what order. TestProvider only records what it was asked; a
 * test plays the SDK by setting the static flags CloseInterstitialAd, FinishRewardedAd and
 * CloseRewardedAd, which the pending watches look at as frames run. Callbacks are stored through
 * Note as text with a frame number, so one comparison covers both order and timing.
 */
#include "kit/services/ad_manager.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/probe.h"

using namespace kit;

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A provider whose adverts are ready when the test says so, and that records
// what the flow asked of it.
class TestProvider : public AdManager {
 public:
  bool interstitialReady = false;
  bool rewardedReady = false;
  bool bannerReady = false;
  std::vector<std::string> calls;

  bool IsInterstitialAdLoaded() override { return interstitialReady; }
  // Hides the AdManager function of this name that takes a callback, so the tests write
  // AdManager:: to reach the static flow.
  void ShowInterstitialAd() override { calls.push_back("interstitial"); }
  bool IsRewardedAdLoaded() override { return rewardedReady; }
  void ShowRewardedAd() override { calls.push_back("rewarded"); }
  bool LoadBannerAdDetail() override {
    calls.push_back("load banner");
    return true;
  }
  bool IsBannerAdLoaded() override { return bannerReady; }
  void ShowBannerAdDetail() override { calls.push_back("banner"); }
  void HideBannerAdDetail() override { calls.push_back("hide banner"); }
};

class Adverts : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The flags are static and outlive a test; one left set could end the next test's advert
    // early.
    AdManager::CloseInterstitialAd = AdManager::FinishRewardedAd = AdManager::CloseRewardedAd =
        false;
  }

  // The component is added while the entity is inactive, so showFlow has its value before
  // activation brings the provider up.
  TestProvider* Provider(bool showFlow = true) {
    Entity* e = Entity::Create("Adverts");
    e->SetActive(false);
    auto* p = e->AddComponent<TestProvider>();
    p->showFlow = showFlow;
    e->SetActive(true);
    return p;
  }
  // What the callbacks saw, with the frame they ran in (counted from `start`).
  std::function<void()> Note(const char* what) {
    // The frame is read when the callback runs, not when Note is called. Only the pointer `what`
    // is captured, so pass a string literal.
    return
        [this, what] { seen.push_back(std::string(what) + "@" + std::to_string(Frame() - start)); };
  }
  uint64_t Frame() const { return rt->GetTime().frameCount; }
  std::vector<std::string> FlowLines(const LogCapture& log) const {
    return log.Texts(LogLevel::Info);
  }

  std::vector<std::string> seen;
  // Stays 0 where a test has one timeline; a test that loops over cases sets it before each
  // request, so that the expected frame numbers stay the same.
  uint64_t start = 0;
};

TEST_F(Adverts, WithoutAProviderOrAReadyAdvertTheCloseRunsAtOnceAndNoReward) {
  LogCapture log;
  AdManager::ShowRewardedAd(Note("finish"), Note("close"));
  AdManager::ShowInterstitialAd(Note("closed"));
  AdManager::ShowBannerAd();
  AdManager::HideBannerAd();
  AdManager::LoadBannerAd();
  EXPECT_THAT(seen, ElementsAre("close@0", "closed@0"));
  EXPECT_THAT(FlowLines(log), IsEmpty()) << "no provider, no flow messages";

  TestProvider* p = Provider();
  seen.clear();
  AdManager::ShowRewardedAd(Note("finish"), Note("close"));
  AdManager::ShowInterstitialAd(Note("closed"));
  // Calling an empty std::function throws, so these two requests also show that the flow checks a
  // callback before running it.
  AdManager::ShowRewardedAd(Note("finish"), {});
  AdManager::ShowInterstitialAd({});
  rt->Run(3);
  EXPECT_THAT(seen, ElementsAre("close@0", "closed@0"));
  EXPECT_THAT(p->calls, IsEmpty());
  // Message A marks the request itself; B is missing because no advert was ready.
  EXPECT_THAT(FlowLines(log), ElementsAre("ShowRewardedAd A", "ShowInterstitialAd A",
                                          "ShowRewardedAd A", "ShowInterstitialAd A"));
}

TEST_F(Adverts, ARewardedAdvertClosesThenRewardsInTheSameFrame) {
  struct Case {
    bool reward;
    std::vector<std::string> seen;
    std::vector<std::string> flow;
  };
  // The flags are set after two frames, so the watch sees them in frame 3. Close comes before
  // finish, and without a reward finish does not run at all.
  const Case cases[] = {
      {false,
       {"close@3"},
       {"ShowRewardedAd A", "ShowRewardedAd B", "CheckRewardedAdCloseRoutine A"}},
      {true,
       {"close@3", "finish@3"},
       {"ShowRewardedAd A", "ShowRewardedAd B", "CheckRewardedAdCloseRoutine A",
        "CheckRewardedAdCloseRoutine B"}},
  };
  for (const Case& c : cases) {
    TestProvider* p = Provider();
    p->rewardedReady = true;
    // If the show did not reset these, the watch would end during the two frames that should pass
    // in silence.
    AdManager::FinishRewardedAd = AdManager::CloseRewardedAd = true;  // left from an earlier advert
    LogCapture log;
    seen.clear();
    start = Frame();
    AdManager::ShowRewardedAd(Note("finish"), Note("close"));
    EXPECT_THAT(p->calls, ElementsAre("rewarded"));
    EXPECT_FALSE(AdManager::CloseRewardedAd) << "reset for the new advert";
    rt->Run(2);
    EXPECT_THAT(seen, IsEmpty()) << "still watching";
    // The provider's SDK reports the reward (when earned) and the close.
    AdManager::FinishRewardedAd = c.reward;
    AdManager::CloseRewardedAd = true;
    // One frame is enough for the callbacks; the other two would reveal a callback that runs
    // twice.
    rt->Run(3);
    EXPECT_EQ(seen, c.seen) << "reward " << c.reward;
    EXPECT_EQ(FlowLines(log), c.flow) << "reward " << c.reward;
    // The provider must be gone before the next case, or the new one would stand down.
    rt->Destroy(&p->GetEntity());
    rt->Step();
  }
}

TEST_F(Adverts, ANewerRewardedRequestReplacesThePendingWatch) {
  TestProvider* p = Provider(false);
  p->rewardedReady = true;
  AdManager::ShowRewardedAd(Note("first finish"), Note("first close"));
  rt->Step();
  AdManager::ShowRewardedAd(Note("second finish"), Note("second close"));
  // Two requests but one task: the first watch was stopped, and its callbacks are dropped without
  // a call.
  EXPECT_EQ(rt->TaskCount(), 1u);
  AdManager::FinishRewardedAd = AdManager::CloseRewardedAd = true;
  rt->Run(2);
  EXPECT_THAT(seen, ElementsAre("second close@2", "second finish@2"));
}

TEST_F(Adverts, EveryInterstitialRequestWatchesForItsOwnClose) {
  TestProvider* p = Provider();
  p->interstitialReady = true;
  LogCapture log;
  AdManager::ShowInterstitialAd(Note("first"));
  AdManager::ShowInterstitialAd(Note("second"));
  EXPECT_THAT(p->calls, ElementsAre("interstitial", "interstitial"));
  rt->Run(2);
  EXPECT_THAT(seen, IsEmpty());
  AdManager::CloseInterstitialAd = true;
  rt->Step();
  // Both watches end on the same flag in frame 3, so the first to see it must leave it set for the
  // second.
  EXPECT_THAT(seen, ElementsAre("first@3", "second@3"));
  EXPECT_THAT(FlowLines(log),
              ElementsAre("ShowInterstitialAd A", "ShowInterstitialAd B", "ShowInterstitialAd A",
                          "ShowInterstitialAd B", "CheckInterstitialAdFinishRoutine",
                          "CheckInterstitialAdFinishRoutine"));
}

// Frames last 0.1 s: the banner waits in steps of one second of game time.
TEST_F(Adverts, TheBannerShowsWithinASecondOfBeingReadyAndWaitsWhileTimeStandsStill) {
  TestProvider* p = Provider();
  LogCapture log;
  AdManager::ShowBannerAd();
  rt->Run(5);
  p->bannerReady = true;
  const double ready = rt->GetTime().time;
  while (p->calls.empty() && rt->GetTime().time < ready + 3) rt->Step();
  ASSERT_THAT(p->calls, ElementsAre("banner"));
  // One full waiting step, plus half a frame for rounding.
  EXPECT_LE(rt->GetTime().time - ready, 1.05);
  EXPECT_THAT(FlowLines(log), ElementsAre("ShowBannerAd", "ShowBannerAdRoutine"));

  // Already ready: shown at once. With time standing still the wait does not advance.
  AdManager::ShowBannerAd();
  EXPECT_THAT(p->calls, ElementsAre("banner", "banner"));
  p->bannerReady = false;
  AdManager::ShowBannerAd();
  rt->GetTime().timeScale = 0;
  rt->Run(2);
  p->bannerReady = true;
  rt->Run(50);
  EXPECT_THAT(p->calls, ElementsAre("banner", "banner")) << "five real seconds at time scale 0";
  rt->GetTime().timeScale = 1;
  // 11 frames are 1.1 s of game time, enough to complete a one-second step.
  rt->Run(11);
  EXPECT_THAT(p->calls, ElementsAre("banner", "banner", "banner"));

  AdManager::HideBannerAd();
  EXPECT_EQ(p->calls.back(), "hide banner");
}

TEST_F(Adverts, ASecondBannerRequestReplacesThePendingOne) {
  TestProvider* p = Provider(false);
  AdManager::ShowBannerAd();
  rt->Run(3);
  AdManager::ShowBannerAd();
  EXPECT_EQ(rt->TaskCount(), 1u);
  p->bannerReady = true;
  // 1.2 s covers a whole step, so a surviving first request would add a second banner.
  rt->Run(12);
  EXPECT_THAT(p->calls, ElementsAre("banner"));
}

TEST_F(Adverts, ASecondProviderStandsDownAndTheWatchesEndWithTheProvider) {
  TestProvider* first = Provider(false);
  TestProvider* second = Provider(false);
  EXPECT_FALSE(second->GetEntity().IsActiveSelf());
  EXPECT_EQ(AdManager::Instance(), first);

  first->rewardedReady = true;
  AdManager::ShowRewardedAd(Note("finish"), Note("close"));
  AdManager::ShowBannerAd();
  rt->Destroy(&first->GetEntity());
  rt->Step();
  EXPECT_FALSE(AdManager::Instance());
  // The rewarded watch and the banner wait were both pending; destroying the provider ends them
  // without running the close callback, even when the flag is set later.
  EXPECT_EQ(rt->TaskCount(), 0u);
  AdManager::CloseRewardedAd = true;
  rt->Run(2);
  EXPECT_THAT(seen, IsEmpty());
  AdManager::HideBannerAd();  // no provider: nothing
}

}  // namespace
}  // namespace engine::test
