// AdManager: the kit's provider-neutral advert front. A concrete provider (a
// subclass placed in the first scene) connects it to an advertising SDK; the rest
// of the app calls the static operations, which show an interstitial, a rewarded
// advert or a banner when the provider has one ready and report the close and the
// reward back through callbacks, one frame check at a time. The provider sets the
// three flags from its SDK's callbacks, on the main thread.
//
// The static operations and the provider's own share names (ShowInterstitialAd,
// ShowRewardedAd): the static ones take the callbacks.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace kit {

class AdManager : public engine::Component {
 public:
  static AdManager* Instance() { return instance_.Get(); }

  // Set in the scene: write the flow messages to the debug log.
  bool showFlow = false;

  // The interstitial shown last has been closed.
  static inline bool CloseInterstitialAd = false;
  // The rewarded advert shown last was watched to its reward / has been closed.
  // A provider sets the reward flag no later than the close flag.
  static inline bool FinishRewardedAd = false;
  static inline bool CloseRewardedAd = false;

  // Shows an interstitial if one is ready; `closeAction` (may be empty) runs once
  // it has closed, or at once when none could be shown.
  static void ShowInterstitialAd(std::function<void()> closeAction);
  // Shows a rewarded advert if one is ready; `closeAction` runs once it has closed
  // (at once when none could be shown), then `finishAction` in the same frame when
  // the reward was earned. A newer request replaces a watch still pending.
  static void ShowRewardedAd(std::function<void()> finishAction, std::function<void()> closeAction);
  // Does nothing: a provider that needs to load banners does so itself.
  static void LoadBannerAd();
  // With a provider: shows the banner as soon as one is ready, checking once a
  // second of game time. One request waits at a time; a newer one replaces it.
  static void ShowBannerAd();
  // Asks the provider to hide the banner; nothing without one.
  static void HideBannerAd();

  // A provider with fields of its own visits these first.
  void Fields(engine::FieldVisitor& visit) override;
  // Registration. A provider that extends it calls this first and goes on only
  // when Instance() is itself (a second provider stands down).
  void OnCreate() override;
  void OnDestroy() override;

  // What a provider implements.
  virtual bool IsInterstitialAdLoaded() = 0;
  // Sets CloseInterstitialAd when the advert closes.
  virtual void ShowInterstitialAd() = 0;
  virtual bool IsRewardedAdLoaded() = 0;
  // Sets FinishRewardedAd when the reward is earned, CloseRewardedAd when it closes.
  virtual void ShowRewardedAd() = 0;
  virtual bool LoadBannerAdDetail() = 0;
  virtual bool IsBannerAdLoaded() = 0;
  virtual void ShowBannerAdDetail() = 0;
  virtual void HideBannerAdDetail() = 0;

 private:
  static inline engine::Ref<AdManager> instance_;
  static void Flow(const char* message);
  static engine::Routine CheckInterstitialAdFinishRoutine(std::function<void()> closeAction);
  static engine::Routine CheckRewardedAdCloseRoutine(std::function<void()> finishAction,
                                                     std::function<void()> closeAction);
  engine::Routine ShowBannerAdRoutine();

  static inline engine::TaskHandle checkRewardedAdCloseRoutine;
  static inline engine::TaskHandle showBannerAdRoutine;
};

}  // namespace kit
