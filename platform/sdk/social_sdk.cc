/*
 * Reports initialisation as complete in a frame after the request and passes shown or hidden
 * notices to the game. Initialize stores both callbacks; PollAsync fires the first one once, and
 * NotifyGameShown fires the second on each notice. Both are skipped when their owner is gone, and
 * an exception from either is logged and goes no further.
 */
#include "platform/sdk/social_sdk.h"

#include <exception>
#include <string>

#include "platform/core/log.h"

namespace engine {
namespace {

template <class F>
void Guarded(const char* what, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string("social: the ") + what + " callback failed: " + e.what());
  } catch (...) {
    Log::Error(std::string("social: the ") + what + " callback failed");
  }
}

}  // namespace

SocialSdk::SocialSdk(Runtime& runtime) : runtime_(runtime) {}

void SocialSdk::Initialize(InitComplete onInitComplete, HideApp onHideApp, Object* owner) {
  if (requested_) {
    Log::Warning("social: Initialize was called again; the first call stands");
    return;
  }
  requested_ = true;
  pending_ = true;
  requestFrame_ = runtime_.GetTime().frameCount;
  onInitComplete_ = std::move(onInitComplete);
  onHideApp_ = std::move(onHideApp);
  hasOwner_ = owner != nullptr;
  if (owner) owner_ = owner->weak_from_this();
}

bool SocialSdk::OwnerAlive() const {
  // An expired weak pointer looks the same as one never set, so hasOwner_ tells a destroyed owner
  // from none.
  if (!hasOwner_) return true;
  auto owner = owner_.lock();
  return owner && owner->IsAlive();
}

void SocialSdk::NotifyGameShown(bool shown) {
  if (onHideApp_ && OwnerAlive()) Guarded("hide-app", [&] { onHideApp_(shown); });
}

void SocialSdk::PollAsync(Runtime&) {
  if (!pending_ || runtime_.GetTime().frameCount <= requestFrame_) return;
  // Both flags change before the callback, so it runs once and sees IsInitialized() as true.
  pending_ = false;
  initialized_ = true;
  if (onInitComplete_ && OwnerAlive()) Guarded("init-complete", [&] { onInitComplete_(); });
}

}  // namespace engine
