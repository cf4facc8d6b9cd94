// The social-network SDK of this build: a local stand-in. Initialising completes
// on the next frame; nobody is logged in and there is no access token unless a
// test gives one (to show that it never reaches the log).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/core/runtime.h"

namespace engine {

class SocialSdk : public Subsystem {
 public:
  SubsystemOrder Order() const override { return SubsystemOrder::Sdk; }
  using InitComplete = std::function<void()>;
  // Argument: whether the game is shown.
  using HideApp = std::function<void(bool shown)>;

  explicit SocialSdk(Runtime& runtime);

  // On the next frame IsInitialized() turns true and `onInitComplete` runs.
  // With an `owner`, the callbacks are dropped once it is destroyed. A second
  // call is ignored with one log line.
  void Initialize(InitComplete onInitComplete, HideApp onHideApp, Object* owner = nullptr);
  bool IsInitialized() const { return initialized_; }
  bool IsLoggedIn() const { return !accessToken_.empty(); }
  bool HasAccessToken() const { return !accessToken_.empty(); }
  // A logged-in user's credential; empty: nobody.
  void SetAccessToken(std::string token) { accessToken_ = std::move(token); }
  const std::string& AccessToken() const { return accessToken_; }

  // The platform covered or uncovered the game (a login overlay, a share sheet).
  void NotifyGameShown(bool shown);

  void PollAsync(Runtime&) override;

 private:
  bool OwnerAlive() const;

  Runtime& runtime_;
  uint64_t requestFrame_ = 0;
  InitComplete onInitComplete_;
  HideApp onHideApp_;
  std::weak_ptr<Object> owner_;
  bool hasOwner_ = false;
  bool requested_ = false;
  bool pending_ = false;
  bool initialized_ = false;
  std::string accessToken_;
};

}  // namespace engine
