/*
 * Runs the listener components that start the analytics SDK and report the social SDK's state,
 * inside a full runtime on a manual clock. Each test sets up the service first (platform, tracking
 * answer, access token), then adds the listener to an entity and steps frames, so the listener
 * meets that state when its lifecycle runs. Results are read back from the service itself or from
 * captured log lines. The runtime owns the services, so whatever was set on them ends with it.
 */
#include <gmock/gmock.h>

#include "platform/core/log.h"
#include "platform/device/device_info.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/social_sdk.h"
#include "support/probe.h"
#include "template/analytics_event_listener.h"
#include "template/sdk_hooks_register.h"
#include "template/social_sdk_event_listener.h"

using namespace tmpl;

namespace {

using namespace engine;
using ::testing::HasSubstr;

class SdkHooks : public test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // Must follow the base SetUp, which creates the runtime; the tests below add the analytics
    // listener by its registered name.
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
    // The framework has already run SetUp once and will run TearDown once more at the end, so
    // tearing down first keeps the calls paired.
    TearDown();  // a fresh world per case
    SetUp();
    rt->Service<Device>().SetPlatform(c.platform);
    rt->Service<Analytics>().SetTrackingAnswer(c.answer);
    ASSERT_NE(rt->Types().Find("AnalyticsEventListener"), nullptr);
    Entity::Create("Analytics")->AddComponent("AnalyticsEventListener");
    // Adding the component alone must not start analytics; the single step that follows must.
    EXPECT_FALSE(rt->Service<Analytics>().IsInitialized());
    rt->Step();
    EXPECT_TRUE(rt->Service<Analytics>().IsInitialized())
        << RuntimePlatformName(c.platform) << " " << TrackingAuthorizationStatusName(c.answer);
  }
}

// On iOS the analytics SDK starts only once the person has answered the tracking question;
// elsewhere nothing is asked and it starts at once.
TEST_F(SdkHooks, OnIosAnalyticsWaitsForTheTrackingAnswer) {
  // This reference dies with the runtime at the TearDown below, so the second half asks the new
  // runtime for the service again.
  Analytics& analytics = rt->Service<Analytics>();
  analytics.HoldTrackingAnswers(true);
  rt->Service<Device>().SetPlatform(RuntimePlatform::IPhonePlayer);
  Entity::Create("Analytics")->AddComponent("AnalyticsEventListener");
  rt->Run(3);
  EXPECT_FALSE(analytics.IsInitialized()) << "still waiting for the answer";
  // Answering starts analytics within the call itself: no frame runs before the next check.
  ASSERT_TRUE(analytics.AnswerHeldRequest());
  EXPECT_TRUE(analytics.IsInitialized());

  TearDown();
  SetUp();
  rt->Service<Analytics>().HoldTrackingAnswers(true);
  rt->Service<Device>().SetPlatform(RuntimePlatform::Android);
  Entity::Create("Analytics")->AddComponent("AnalyticsEventListener");
  rt->Step();
  EXPECT_TRUE(rt->Service<Analytics>().IsInitialized());
  EXPECT_FALSE(rt->Service<Analytics>().AnswerHeldRequest()) << "nothing was asked";
}

// A logged-in user's token is a credential: the log says that one is present, never what it is.
TEST_F(SdkHooks, SocialSdkLogsThatATokenIsPresentButNeverTheToken) {
  LogCapture log;
  const std::string token = "EAAGm0PX4ZCpsBA-secret-7f3c";
  // Set before the listener exists, so that the init line reports IsLoggedIn='True'.
  rt->Service<SocialSdk>().SetAccessToken(token);
  Entity::Create("Social")->AddComponent<SocialSdkEventListener>();
  rt->Run(3);
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) lines.push_back(line.text);
  EXPECT_THAT(lines,
              ::testing::Contains("OnInitCompleteCalled IsLoggedIn='True' IsInitialized='True'"));
  EXPECT_THAT(lines, ::testing::Contains("A current access token is present"));
  // This word is part of the token set above, so a line quoting the whole token fails here.
  for (const auto& line : lines) EXPECT_THAT(line, ::testing::Not(HasSubstr("secret")));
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
  // With no token set, even the line announcing a present token must be absent, as it contains
  // this word.
  for (const auto& line : lines) EXPECT_THAT(line, ::testing::Not(HasSubstr("token")));
}

}  // namespace
