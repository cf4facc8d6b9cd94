#include <gmock/gmock.h>

#include "platform/core/log.h"
#include "platform/device/device_info.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/social_sdk.h"
#include "support/probe.h"
#include "template/analytics_event_listener.h"
#include "template/sdk_hooks_register.h"
#include "template/social_sdk_event_listener.h"

namespace {

using namespace engine;
using ::testing::HasSubstr;

class SdkHooks : public test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    RegisterSdkHookComponents(rt->Types());
  }
};

TEST_F(SdkHooks, AnalyticsStartsBeforeTheFirstFrameOnEveryPlatformAndEveryAnswer) {
  struct Case {
    RuntimePlatform platform;
    TrackingAuthorizationStatus answer;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, TrackingAuthorizationStatus::Denied},
      {RuntimePlatform::LinuxPlayer, TrackingAuthorizationStatus::Denied},
      {RuntimePlatform::IPhonePlayer, TrackingAuthorizationStatus::NotDetermined},
      {RuntimePlatform::IPhonePlayer, TrackingAuthorizationStatus::Restricted},
      {RuntimePlatform::IPhonePlayer, TrackingAuthorizationStatus::Denied},
      {RuntimePlatform::IPhonePlayer, TrackingAuthorizationStatus::Authorized},
  };
  for (const Case& c : cases) {
    TearDown();  // a fresh world per case
    SetUp();
    rt->Service<Device>().SetPlatform(c.platform);
    rt->Service<Analytics>().SetTrackingAnswer(c.answer);
    ASSERT_NE(rt->Types().Find("AnalyticsEventListener"), nullptr);
    Entity::Create("Analytics")->AddComponent("AnalyticsEventListener");
    EXPECT_FALSE(rt->Service<Analytics>().IsInitialized());
    rt->Step();
    EXPECT_TRUE(rt->Service<Analytics>().IsInitialized())
        << RuntimePlatformName(c.platform) << " " << TrackingAuthorizationStatusName(c.answer);
  }
}

TEST_F(SdkHooks, SocialSdkLogsItsStateWithoutTheToken) {
  LogCapture log;
  Entity::Create("Social")->AddComponent<SocialSdkEventListener>();
  rt->Run(3);
  SocialSdk& sdk = rt->Service<SocialSdk>();
  EXPECT_TRUE(sdk.IsInitialized());
  sdk.NotifyGameShown(false);
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) lines.push_back(line.text);
  EXPECT_THAT(lines,
              ::testing::Contains("OnInitCompleteCalled IsLoggedIn='False' IsInitialized='True'"));
  EXPECT_THAT(lines, ::testing::Contains("Is game shown: False"));
  for (const auto& line : lines) EXPECT_THAT(line, ::testing::Not(HasSubstr("token")));
}

}  // namespace
