// AnalyticsEventListener: starts the analytics SDK before its first frame; on
// iOS it asks for the tracking permission first and starts the SDK on any answer.
#pragma once

#include "platform/core/component.h"
#include "platform/sdk/analytics.h"

namespace tmpl {

class AnalyticsEventListener : public engine::Component,
                               public engine::TrackingAuthorizationListener {
 public:
  void OnStart() override;

  void OnNotDetermined() override;
  void OnRestricted() override;
  void OnDenied() override;
  void OnAuthorized() override;

 private:
  void Initialize();
};

}  // namespace tmpl
