#include "platform/device/device_info.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"

namespace engine {
namespace {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeOptions o;
    o.clock = std::make_shared<ManualClock>();
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
  }
  Device& Dev() { return rt->Service<Device>(); }
  std::unique_ptr<Runtime> rt;
};

TEST_F(DeviceTest, ThisBuildIsADesktopWithFreeTextFacts) {
#if defined(__linux__) && !defined(__ANDROID__)
  EXPECT_EQ(Dev().Platform(), RuntimePlatform::LinuxPlayer);
#endif
  EXPECT_TRUE(Dev().IsDesktop());
  EXPECT_FALSE(Dev().IsMobile());
  EXPECT_FALSE(Dev().IsEditor());
  EXPECT_EQ(Dev().ProductName(), "Longshot");
  EXPECT_FALSE(Dev().DeviceModel().empty());
  EXPECT_FALSE(Dev().OperatingSystem().empty());
  // The kit would read digits after a '-' as an Android API level.
  EXPECT_EQ(Dev().OperatingSystem().find('-'), std::string::npos) << Dev().OperatingSystem();
  EXPECT_EQ(Dev().InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);

  Dev().SetInternetReachability(NetworkReachability::NotReachable);
  EXPECT_FALSE(Dev().IsInternetReachable());
  Dev().SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_TRUE(Dev().IsInternetReachable());
  Dev().SetPlatform(RuntimePlatform::IPhonePlayer);
  EXPECT_FALSE(Dev().IsDesktop());
  EXPECT_TRUE(Dev().IsMobile());
}

TEST_F(DeviceTest, OpenUrlRecordsAcceptedUrlsAndEscapesForTheOpener) {
  std::vector<std::string> opened;
  Dev().SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  const std::string mail = "mailto:help@example.com?subject=Longshot Issue&body=Device%20Model";
  EXPECT_TRUE(Dev().OpenURL("https://example.com/app?id=1"));
  EXPECT_TRUE(Dev().OpenURL(mail));
  EXPECT_TRUE(Dev().OpenURL("https://example.com/caf\xC3\xA9"));

  LogCapture log;
  for (const char* bad : {"", "-oProxyCommand=evil", "example.com/page", "1http://x",
                          "https://a\nb", "javascript :x"}) {
    EXPECT_FALSE(Dev().OpenURL(bad)) << bad;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 6u);

  EXPECT_EQ(Dev().OpenedUrls(), (std::vector<std::string>{"https://example.com/app?id=1", mail,
                                                          "https://example.com/caf\xC3\xA9"}));
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "https://example.com/app?id=1",
                        "mailto:help@example.com?subject=Longshot%20Issue&body=Device%20Model",
                        "https://example.com/caf%C3%A9"}));

  // A failing opener is logged; the request still counts as made.
  Dev().SetUrlOpener([](const std::string&) { throw std::runtime_error("no browser"); });
  EXPECT_TRUE(Dev().OpenURL("https://example.com"));
  EXPECT_TRUE(log.Contains("no browser", LogLevel::Error));
}

TEST_F(DeviceTest, QuitRequestsReachTheRuntimeAndPlatformRequestsAskTheHandlers) {
  int asked = 0;
  bool allow = false;
  int id = Dev().AddQuitHandler([&] {
    ++asked;
    return allow;
  });
  EXPECT_FALSE(Dev().RequestQuitFromPlatform());
  EXPECT_FALSE(rt->QuitRequested());
  allow = true;
  EXPECT_TRUE(Dev().RequestQuitFromPlatform());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(rt->QuitRequested());

  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>();
  o.readBuildList = false;
  Runtime other(std::move(o));
  engine::RegisterEngineComponents(other);
  Device& device = other.Service<Device>();
  device.Quit();
  EXPECT_TRUE(other.QuitRequested());
  EXPECT_TRUE(device.QuitRequested());
  Dev().RemoveQuitHandler(id);
}

TEST_F(DeviceTest, TargetFrameRateIsTheTimeSetting) {
  EXPECT_EQ(Dev().TargetFrameRate(), -1);
  Dev().SetTargetFrameRate(60);
  EXPECT_EQ(rt->GetTime().targetFrameRate, 60);
  Dev().SetTargetFrameRate(0);
  EXPECT_EQ(Dev().TargetFrameRate(), -1) << "no rate means the platform default";
}

}  // namespace
}  // namespace engine
