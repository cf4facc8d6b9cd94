/*
 * Checks what the Device service reports about the machine and how it passes on vibrations, links,
 * mail and quit requests. The tests install lambdas as vibrator and URL opener, so they can
 * compare what Device records with what it hands over. Links and mail are checked before anything
 * is recorded: a refusal returns false, logs a warning and reaches no opener. Quit requests from
 * the platform first ask the registered handlers, and only an agreed one reaches the runtime and
 * flushes the settings.
 */
#include "platform/device/device_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/storage/settings_store.h"

namespace engine {
namespace {

// Each test gets its own runtime, so counts, recorded URLs and values set on the Device do not
// carry over to the next one.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeOptions o;
    o.clock = std::make_shared<ManualClock>();
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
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
  // The desktop and mobile answers follow the platform value set here, not the system the test was
  // built for.
  Dev().SetPlatform(RuntimePlatform::IPhonePlayer);
  EXPECT_FALSE(Dev().IsDesktop());
  EXPECT_TRUE(Dev().IsMobile());
}

TEST_F(DeviceTest, ReachabilityComesFromTheInterfacesUnlessSet) {
  // A desktop has no carrier network: its interfaces give the local network or nothing.
  const NetworkReachability probed = Device::ProbeNetworkReachability();
  EXPECT_NE(probed, NetworkReachability::ReachableViaCarrierDataNetwork);
  // The machine running the test may be online or not, so the expected value is a fresh probe, not
  // a constant.
  EXPECT_EQ(Dev().InternetReachability(), probed);

  // A value set by hand replaces the probe until it is cleared. Either kind of network counts as
  // reachable; only NotReachable does not.
  Dev().SetInternetReachability(NetworkReachability::NotReachable);
  EXPECT_FALSE(Dev().IsInternetReachable());
  Dev().SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_TRUE(Dev().IsInternetReachable());
  Dev().SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(Dev().IsInternetReachable());
  Dev().ClearInternetReachability();
  EXPECT_EQ(Dev().InternetReachability(), probed);
}

TEST_F(DeviceTest, VibrationsAreCountedAndHandedToTheVibrator) {
  LogCapture log;
  EXPECT_EQ(Dev().VibrateCount(), 0);
  EXPECT_EQ(Dev().LastVibrateMilliseconds(), 0);
  // With no vibrator installed the calls still count and the last length is kept. Two calls
  // produce a single "no vibrator" line, so a game that vibrates often does not flood the log.
  Dev().Vibrate();
  Dev().Vibrate(30);
  EXPECT_EQ(Dev().VibrateCount(), 2);
  EXPECT_EQ(Dev().LastVibrateMilliseconds(), 30);
  std::vector<std::string> infos = log.Texts(LogLevel::Info);
  EXPECT_EQ(std::count_if(infos.begin(), infos.end(),
                          [](const std::string& t) { return t.find("no vibrator") != t.npos; }),
            1)
      << "said once";

  std::vector<int64_t> felt;
  Dev().SetVibrator([&](int64_t ms) { felt.push_back(ms); });
  Dev().Vibrate(250);
  // Without an argument the length is kShortVibration, which is what the vibrator receives.
  Dev().Vibrate();
  EXPECT_EQ(felt, (std::vector<int64_t>{250, Device::kShortVibration}));
  EXPECT_EQ(Dev().VibrateCount(), 4);

  // Zero and negative lengths are refused with one warning each: the count stays at 4 and the
  // vibrator is not called.
  for (int64_t bad : {0, -5}) Dev().Vibrate(bad);
  EXPECT_EQ(Dev().VibrateCount(), 4);
  EXPECT_EQ(felt.size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);

  // An exception from the vibrator is caught and logged instead of reaching the caller, and the
  // request still counts, which takes the total from 4 to 5.
  Dev().SetVibrator([](int64_t) { throw std::runtime_error("motor stuck"); });
  Dev().Vibrate(10);
  EXPECT_TRUE(log.Contains("motor stuck", LogLevel::Error));
  EXPECT_EQ(Dev().VibrateCount(), 5);
}

TEST_F(DeviceTest, ADesktopCannotQueryAppsOrSwitchWifiAndSaysSoOnce) {
  LogCapture log;
  EXPECT_FALSE(Dev().IsAppInstalled("com.example.game"));
  EXPECT_FALSE(Dev().IsAppInstalled("com.example.other"));
  EXPECT_FALSE(Dev().SetWifiEnabled(true));
  EXPECT_FALSE(Dev().SetWifiEnabled(false));
  // Four calls leave two lines, one for app queries and one for Wi-Fi: the note is given once per
  // kind of request, whatever the arguments.
  EXPECT_EQ(log.Count(LogLevel::Info), 2u);
}

TEST_F(DeviceTest, OpenUrlRecordsAcceptedUrlsAndEscapesForTheOpener) {
  std::vector<std::string> opened;
  Dev().SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  // Mixes a raw blank in the subject with a ready-made %20 in the body. The opener must get the
  // blank as %20 and the existing escape untouched, not as %2520.
  const std::string mail = "mailto:help@example.com?subject=Longshot Issue&body=Device%20Model";
  EXPECT_TRUE(Dev().OpenURL("https://example.com/app?id=1"));
  EXPECT_TRUE(Dev().OpenURL(mail));
  EXPECT_TRUE(Dev().OpenURL("https://example.com/caf\xC3\xA9"));

  LogCapture log;
  // In turn: no text, a leading dash that a command line could read as an option, no scheme, a
  // scheme starting with a digit, a line break, and a blank inside the scheme.
  for (const char* bad : {"", "-oProxyCommand=evil", "example.com/page", "1http://x",
                          "https://a\nb", "javascript :x"}) {
    EXPECT_FALSE(Dev().OpenURL(bad)) << bad;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 6u);

  // The record keeps each URL as the caller wrote it; only the opener sees the escaped form.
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

// Works byte by byte, so the two UTF-8 bytes of an accented letter become two escapes. Since ':',
// '/' and '%' are escaped too, it suits a single part of a URL, not a whole one, and applying it
// twice would escape the escapes.
TEST_F(DeviceTest, EscapeUrlWritesBlanksAsPercent20AndReservedAndNonAsciiBytesInLowercaseHex) {
  const std::pair<const char*, const char*> cases[] = {
      {"Device Model : X", "Device%20Model%20%3a%20X"},
      {"a\nb\tc\x7f", "a%0ab%09c%7f"},
      {"1+1=2 & 3?", "1%2b1%3d2%20%26%203%3f"},
      {"@;<>\"'/\\!#%$,{}|^[]`", "%40%3b%3c%3e%22%27%2f%5c%21%23%25%24%2c%7b%7d%7c%5e%5b%5d%60"},
      {"caf\xC3\xA9", "caf%c3%a9"},
      {"keep-_.~*()Az09", "keep-_.~*()Az09"},
      {"", ""},
  };
  for (auto& [text, escaped] : cases) EXPECT_EQ(Device::EscapeURL(text), escaped) << text;
}

TEST_F(DeviceTest, AMailHasItsSubjectAndBodyEscapedSoNeitherCanBreakTheAddress) {
  std::vector<std::string> opened;
  Dev().SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  // The line break, '&', '=' and '#' of the body become %0a, %26, %3d and %23, so the body cannot
  // open a new field or cut the URL short. Nothing is left for OpenURL to escape, hence the same
  // text in the record and at the opener.
  EXPECT_TRUE(Dev().OpenMail("help@example.com", "Sniper & Spy Issue", "line 1\n&body=x#y"));
  const std::string url =
      "mailto:help@example.com?subject=Sniper%20%26%20Spy%20Issue&body=line%201%0a%26body%3dx%23y";
  EXPECT_EQ(Dev().OpenedUrls(), std::vector<std::string>{url});
  EXPECT_EQ(opened, std::vector<std::string>{url});

  LogCapture log;
  EXPECT_FALSE(Dev().OpenMail("help@example.com\r\nBcc: x", "s", "b"));
  // Still the one entry from the first mail: the refused address left no trace in the record.
  EXPECT_EQ(Dev().OpenedUrls().size(), 1u);

  // Headless there is nothing to hand it to: it is recorded, and the log says so.
  Dev().SetUrlOpener(nullptr);
  EXPECT_TRUE(Dev().OpenMail("help@example.com", "s", "b"));
  EXPECT_TRUE(log.Contains("it is only recorded"));
  EXPECT_EQ(Dev().OpenedUrls().size(), 2u);
}

TEST_F(DeviceTest, OnlyWebPagesAndMailAreOpenedAndEveryOtherSchemeIsRefusedWithItsReason) {
  std::vector<std::string> opened;
  Dev().SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  // Three groups: schemes that are not opened, web addresses lacking "//" or a host, and mailto
  // without an address. Only the scheme itself decides in the first group, so "http" later in the
  // text does not help, and its case is ignored: "JavaScript" is reported in lowercase. A port or
  // a user name alone does not make up for a missing host.
  const std::pair<const char*, const char*> refused[] = {
      {"javascript:alert(document.cookie)//http", "\"javascript\" is not opened"},
      {"JavaScript:alert(1)", "\"javascript\" is not opened"},
      {"file:///etc/passwd", "\"file\" is not opened"},
      {"data:text/html,<script>alert(1)</script>", "\"data\" is not opened"},
      {"smb://share/x", "\"smb\" is not opened"},
      {"intent://scan/#Intent;scheme=zxing;end", "\"intent\" is not opened"},
      {"someapp://pay?to=me&from=http", "\"someapp\" is not opened"},
      {"ftp://example.com/x", "\"ftp\" is not opened"},
      {"https:evil", "needs \"//\" and a host"},
      {"http:/example.com", "needs \"//\" and a host"},
      {"https://", "needs a host"},
      {"https://:443/x", "needs a host"},
      {"http://user@/x", "needs a host"},
      {"mailto:", "mail address is missing"},
      {"mailto:?subject=x", "mail address is missing"},
  };
  for (const auto& [url, reason] : refused) {
    // A new capture for each URL, so a reason logged for an earlier one cannot satisfy this check.
    LogCapture log;
    EXPECT_FALSE(Dev().OpenURL(url)) << url;
    EXPECT_TRUE(log.Contains(reason, LogLevel::Warning)) << url;
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(Dev().OpenedUrls().empty());

  // The counterparts that must pass: a scheme in capitals, a numeric host with port, query and
  // fragment, a user name before a real host, and a plain mail address.
  for (const char* url : {"HTTPS://Example.com/a", "http://127.0.0.1:8080/x?y#z",
                          "https://user@example.com", "mailto:help@example.com"})
    EXPECT_TRUE(Dev().OpenURL(url)) << url;
  EXPECT_EQ(opened.size(), 4u);
}

TEST_F(DeviceTest, TheMailAddressIsCheckedAsAnAddressAndEscapedSoItCannotAddHeaders) {
  std::vector<std::string> opened;
  Dev().SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  // The part before '@' is escaped while the '@' itself stays bare. In "a&b%20c=d" the '&' becomes
  // %26, the '%' becomes %25, giving %2520, and the '=' becomes %3d, so a mail program decodes
  // back to the very same address.
  const std::pair<const char*, const char*> accepted[] = {
      {"help@example.com", "mailto:help@example.com?subject=s&body=b"},
      {"first.last+tag@mail.example.co",
       "mailto:first.last%2btag@mail.example.co?subject=s&body=b"},
      // Legal in an address, but in a mailto they would start headers: escaped.
      {"a?bcc=x@example.com", "mailto:a%3fbcc%3dx@example.com?subject=s&body=b"},
      {"a&b%20c=d@example.com", "mailto:a%26b%2520c%3dd@example.com?subject=s&body=b"},
  };
  for (const auto& [address, url] : accepted) {
    EXPECT_EQ(Device::MailtoURL(address, "s", "b"), url) << address;
    EXPECT_TRUE(Dev().OpenMail(address, "s", "b")) << address;
  }
  for (const char* bad :
       {"", "help", "@example.com", "help@", "help@example.com?bcc=x@y.com",
        "help@example.com&subject=x", "a@b@example.com", "help@exa mple.com", "help@-example.com",
        "help@example..com", "a..b@example.com", "help@example.com\r\nBcc: x",
        "h\xC3\xA9lp@example.com", "javascript:x@example.com"}) {
    LogCapture log;
    // An empty string is how MailtoURL signals a refused address, so callers must test for it
    // before using the result.
    EXPECT_EQ(Device::MailtoURL(bad, "s", "b"), "") << bad;
    EXPECT_FALSE(Dev().OpenMail(bad, "s", "b")) << bad;
    EXPECT_TRUE(log.Contains("not a mail address", LogLevel::Warning)) << bad;
  }
  // Only the accepted addresses reached the opener; none of the refused ones added an entry.
  EXPECT_EQ(opened.size(), std::size(accepted));
}

// Counts flushes in a counter shared with the test. The runtime takes ownership of the store, so
// the test reads the number through its own pointer instead of reaching into the store.
class FlushCountingStore : public MemorySettingsStore {
 public:
  explicit FlushCountingStore(std::shared_ptr<int> flushes) : flushes_(std::move(flushes)) {}
  void Flush() override { ++*flushes_; }

 private:
  std::shared_ptr<int> flushes_;
};

TEST_F(DeviceTest, QuittingWritesTheStoredSettingsOut) {
  auto flushes = std::make_shared<int>(0);
  rt->SetSettings(std::make_unique<FlushCountingStore>(flushes));
  bool allow = false;
  int id = Dev().AddQuitHandler([&] { return allow; });
  // A refused quit must not flush; the agreed one below flushes exactly once.
  EXPECT_FALSE(Dev().RequestQuitFromPlatform());
  EXPECT_EQ(*flushes, 0);
  allow = true;
  EXPECT_TRUE(Dev().RequestQuitFromPlatform());
  EXPECT_EQ(*flushes, 1);
  EXPECT_TRUE(rt->QuitRequested());
  // The handler refers to a local variable, while the Device lives until the fixture is torn down,
  // so it is removed before that variable goes away.
  Dev().RemoveQuitHandler(id);
}

TEST_F(DeviceTest, QuitRequestsReachTheRuntimeAndPlatformRequestsAskTheHandlers) {
  int asked = 0;
  bool allow = false;
  // Counts how often it is asked: one question for each platform request, refused or not, makes
  // two in all.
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

  // A second runtime is needed because the first one's quit flag is already set and would hide
  // whether Quit sets it.
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>();
  o.readBuildList = false;
  Runtime other(std::move(o));
  Device& device = other.Service<Device>();
  device.Quit();
  EXPECT_TRUE(other.QuitRequested());
  EXPECT_TRUE(device.QuitRequested());
  Dev().RemoveQuitHandler(id);
}

TEST_F(DeviceTest, TargetFrameRateIsTheTimeSetting) {
  EXPECT_EQ(Dev().TargetFrameRate(), -1);
  // The rate is kept in the runtime's time settings, so the Device and the runtime show the same
  // value. Setting 0 reads back as -1, the value that was there before any rate was set.
  Dev().SetTargetFrameRate(60);
  EXPECT_EQ(rt->GetTime().targetFrameRate, 60);
  Dev().SetTargetFrameRate(0);
  EXPECT_EQ(Dev().TargetFrameRate(), -1) << "no rate means the platform default";
}

}  // namespace
}  // namespace engine
