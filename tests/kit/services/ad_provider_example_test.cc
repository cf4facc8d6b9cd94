// The advert provider that docs/kit.md shows, run through the kit's advert flow: a
// stand-in for an SDK whose adverts are always ready and close after a few seconds.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/services/ad_manager.h"
#include "platform/core/routine.h"
#include "support/probe.h"

namespace engine::test {
namespace {

// --- as in docs/kit.md ---
class SecondsAdProvider : public kit::AdManager {
 public:
  float advertSeconds = 3;
  bool bannerShown = false;

  bool IsInterstitialAdLoaded() override { return true; }
  void ShowInterstitialAd() override {
    StartTask(Play([] { CloseInterstitialAd = true; }));
  }
  bool IsRewardedAdLoaded() override { return true; }
  void ShowRewardedAd() override {
    // The reward is earned no later than the close.
    StartTask(Play([] {
      FinishRewardedAd = true;
      CloseRewardedAd = true;
    }));
  }
  bool LoadBannerAdDetail() override { return true; }
  bool IsBannerAdLoaded() override { return true; }
  void ShowBannerAdDetail() override { bannerShown = true; }
  void HideBannerAdDetail() override { bannerShown = false; }

 private:
  engine::Routine Play(std::function<void()> done) {
    co_await engine::WaitRealSeconds{advertSeconds};
    done();
  }
};
// --- end ---

using ::testing::ElementsAre;

using AdProviderExample = RuntimeTest;

TEST_F(AdProviderExample, ClosesItsAdvertsAndGivesTheReward) {
  rt->Types().Register<SecondsAdProvider>("SecondsAdProvider");
  auto* provider = Entity::Create("Adverts")->AddComponent<SecondsAdProvider>();
  ASSERT_EQ(kit::AdManager::Instance(), provider);
  std::vector<std::string> seen;
  kit::AdManager::ShowRewardedAd([&] { seen.push_back("reward"); },
                                 [&] { seen.push_back("closed"); });
  kit::AdManager::ShowInterstitialAd([&] { seen.push_back("interstitial closed"); });
  kit::AdManager::ShowBannerAd();
  rt->Run(28);  // 2.8 s
  EXPECT_TRUE(provider->bannerShown);
  EXPECT_TRUE(seen.empty());
  rt->Run(4);
  EXPECT_THAT(seen, ElementsAre("closed", "reward", "interstitial closed"));
  kit::AdManager::HideBannerAd();
  EXPECT_FALSE(provider->bannerShown);
}

}  // namespace
}  // namespace engine::test
