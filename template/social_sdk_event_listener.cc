/*
 * Starts the social SDK with two callbacks that write what it reports to the log. OnInitComplete
 * asks the service for its state again, while OnHideApp logs the flag it is given.
 */
#include "template/social_sdk_event_listener.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/sdk/social_sdk.h"

namespace tmpl {

namespace {
const char* FlagText(bool flag) {
  return flag ? "True" : "False";
}
}  // namespace

void SocialSdkEventListener::OnStart() {
  // The lambdas hold a plain this, so they may run only while the component lives.
  GetRuntime().Service<engine::SocialSdk>().Initialize(
      [this] { OnInitComplete(); }, [this](bool shown) { OnHideApp(shown); }, this);
}

void SocialSdkEventListener::OnInitComplete() {
  engine::SocialSdk& sdk = GetRuntime().Service<engine::SocialSdk>();
  engine::Log::Info(std::string("OnInitCompleteCalled IsLoggedIn='") + FlagText(sdk.IsLoggedIn()) +
                    "' IsInitialized='" + FlagText(sdk.IsInitialized()) + "'");
  // The token is a credential: only its presence is logged.
  if (sdk.HasAccessToken()) engine::Log::Info("A current access token is present");
}

void SocialSdkEventListener::OnHideApp(bool isGameShown) {
  engine::Log::Info(std::string("Is game shown: ") + FlagText(isGameShown));
}

}  // namespace tmpl
