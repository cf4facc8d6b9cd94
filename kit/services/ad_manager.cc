/*
 * Forwards static advert requests to the one registered provider and runs the caller's callbacks
 * when the advert is over. A request clears the shared flags, asks the provider to show, then
 * starts a task on the provider that looks at the flags once a frame. With no provider, or nothing
 * loaded, the close callback runs at once, so callers can continue their flow from it in either
 * case.
 */
#include "kit/services/ad_manager.h"

#include <utility>

#include "kit/tasks/task_extensions.h"
#include "kit/tasks/time_extensions.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"

namespace kit {

void AdManager::Fields(engine::FieldVisitor& visit) {
  visit("showFlow", showFlow);
}

void AdManager::OnCreate() {
  if (AdManager* live = instance_.Get(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance_ = this;
}

void AdManager::OnDestroy() {
  // A duplicate that stood down is destroyed too; the comparison keeps it from unregistering the
  // live provider.
  if (instance_ == engine::Ref<AdManager>(this)) instance_ = nullptr;
}

void AdManager::Flow(const char* message) {
  if (AdManager* provider = instance_.Get(); provider != nullptr && provider->showFlow)
    engine::Log::Info(message);
}

void AdManager::ShowInterstitialAd(std::function<void()> closeAction) {
  Flow("ShowInterstitialAd A");
  AdManager* provider = instance_.Get();
  if (provider != nullptr && provider->IsInterstitialAdLoaded()) {
    Flow("ShowInterstitialAd B");
    // Cleared before the show call: a provider that reports the close during that call would
    // otherwise have its flag wiped, and the watch would never end.
    CloseInterstitialAd = false;
    provider->ShowInterstitialAd();
    provider->StartTask(CheckInterstitialAdFinishRoutine(std::move(closeAction)));
    return;
  }
  if (closeAction) closeAction();
}

engine::Routine AdManager::CheckInterstitialAdFinishRoutine(std::function<void()> closeAction) {
  while (!CloseInterstitialAd) co_await engine::NextFrame{};
  Flow("CheckInterstitialAdFinishRoutine");
  if (closeAction) closeAction();
}

void AdManager::ShowRewardedAd(std::function<void()> finishAction,
                               std::function<void()> closeAction) {
  Flow("ShowRewardedAd A");
  AdManager* provider = instance_.Get();
  if (provider != nullptr && provider->IsRewardedAdLoaded()) {
    Flow("ShowRewardedAd B");
    CloseRewardedAd = false;
    FinishRewardedAd = false;
    provider->ShowRewardedAd();
    TaskExtensions::SafeStartTask(
        *provider, checkRewardedAdCloseRoutine,
        CheckRewardedAdCloseRoutine(std::move(finishAction), std::move(closeAction)));
    return;
  }
  if (closeAction) closeAction();
}

engine::Routine AdManager::CheckRewardedAdCloseRoutine(std::function<void()> finishAction,
                                                       std::function<void()> closeAction) {
  while (!CloseRewardedAd) co_await engine::NextFrame{};
  Flow("CheckRewardedAdCloseRoutine A");
  if (closeAction) closeAction();
  // Read only after the close flag was seen; the provider sets the reward flag no later, so its
  // value is settled by then.
  if (FinishRewardedAd) {
    Flow("CheckRewardedAdCloseRoutine B");
    if (finishAction) finishAction();
  }
}

void AdManager::LoadBannerAd() {}

void AdManager::ShowBannerAd() {
  AdManager* provider = instance_.Get();
  if (provider == nullptr) return;
  Flow("ShowBannerAd");
  TaskExtensions::SafeStartTask(*provider, showBannerAdRoutine, provider->ShowBannerAdRoutine());
}

// The first check comes before any wait, so a banner that is already loaded is shown without the
// one-second delay.
engine::Routine AdManager::ShowBannerAdRoutine() {
  while (!IsBannerAdLoaded()) co_await TimeExtensions::WaitScaledSeconds(1);
  Flow("ShowBannerAdRoutine");
  ShowBannerAdDetail();
}

void AdManager::HideBannerAd() {
  if (AdManager* provider = instance_.Get()) provider->HideBannerAdDetail();
}

}  // namespace kit
