/*
 * Registers the analytics and social SDK listeners under their class names, so the registry can
 * know them by string.
 */
#include "template/sdk_hooks_register.h"

#include "platform/core/registry.h"
#include "template/analytics_event_listener.h"
#include "template/social_sdk_event_listener.h"

namespace tmpl {

void RegisterSdkHookComponents(engine::TypeRegistry& types) {
  types.Register<AnalyticsEventListener>("AnalyticsEventListener");
  types.Register<SocialSdkEventListener>("SocialSdkEventListener");
}

}  // namespace tmpl
