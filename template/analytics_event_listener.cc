/*
 * Starts the analytics service at once or, on the iPhone platform, after the tracking question.
 * There OnStart passes this object as the listener, and all four answers lead to the same
 * Initialize.
 */
#include "template/analytics_event_listener.h"

#include "platform/core/runtime.h"
#include "platform/device/device_info.h"

namespace tmpl {

void AnalyticsEventListener::OnStart() {
  engine::Runtime& runtime = GetRuntime();
  if (runtime.Service<engine::Device>().Platform() == engine::RuntimePlatform::IPhonePlayer) {
    runtime.Service<engine::Analytics>().RequestTrackingAuthorization(*this);
  } else {
    Initialize();
  }
}

// The answer itself is not used: the SDK starts whatever the user chose.
void AnalyticsEventListener::OnNotDetermined() {
  Initialize();
}
void AnalyticsEventListener::OnRestricted() {
  Initialize();
}
void AnalyticsEventListener::OnDenied() {
  Initialize();
}
void AnalyticsEventListener::OnAuthorized() {
  Initialize();
}

void AnalyticsEventListener::Initialize() {
  // Looks up the current runtime instead of using GetRuntime, and does nothing when there is none.
  if (engine::Runtime* runtime = engine::Runtime::CurrentOrNull())
    runtime->Service<engine::Analytics>().Initialize();
}

}  // namespace tmpl
