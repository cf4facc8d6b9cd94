/*
 * Checks the measurements, unit conversions and stored switches of DeviceManager against the
 * runtime's Screen, Device and UserLocale services, whose values the tests set. Registering the
 * component measures the screen once, so those values must be in place before Register, while the
 * density conversions read the screen at each call and need no instance. A second component stands
 * down while one is registered, so a test that wants fresh measurements calls Unregister first.
 */
#include "kit/services/device_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "kit/services/register_access_device.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/device/device_info.h"
#include "platform/device/locale.h"
#include "platform/device/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "support/probe.h"

using namespace kit;

namespace {

class DeviceManagerTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    RegisterAccessDeviceComponents(rt->Types());
    // A fixed locale keeps the country independent of the machine that runs the tests; the region
    // AT gives "Austria".
    rt->Service<engine::UserLocale>().SetName("de_AT.UTF-8");
  }
  void TearDown() override {
    // The common canvas is static and belongs to this runtime, so it is cleared while the runtime
    // still exists and the next test starts without one.
    DeviceManager::SetCommonCanvas(nullptr, nullptr);
    RuntimeTest::TearDown();
  }

  engine::Screen& Screen() { return rt->Service<engine::Screen>(); }
  engine::Device& Device() { return rt->Service<engine::Device>(); }

  // The new entity is active, so registration is finished when this returns and callers can read
  // the measurements at once.
  DeviceManager* Register(const char* name = "Device") {
    return engine::Entity::Create(name)->AddComponent<DeviceManager>();
  }
  void Unregister() {
    // Works without an instance too; then it only runs a frame.
    if (DeviceManager* m = DeviceManager::Instance()) rt->Destroy(&m->GetEntity());
    rt->Step();
  }
};

TEST_F(DeviceManagerTest, TheScreenClassComesFromTheRatioMeasuredAtRegistration) {
  struct Case {
    int width, height;
    engine::ScreenOrientation orientation;
    float ratio;
    const char* screenClass;
  };
  using O = engine::ScreenOrientation;
  // The rows close in on the borders between classes: Ipad at 1.3333 and GalaxyTab at 1.45,
  // GalaxyTab at 1.6 and Standard at 1.7, Standard at 1.7778 and Galaxy at 1.9. In either
  // landscape orientation the ratio is width over height, so 2340 by 1080 gives 2.1667 like its
  // portrait twin.
  const Case cases[] = {
      {1080, 2340, O::Portrait, 2.1667f, "Galaxy"},
      {1080, 1920, O::Portrait, 1.7778f, "Standard"},
      {1600, 2560, O::Portrait, 1.6f, "GalaxyTab"},
      {1536, 2048, O::Portrait, 1.3333f, "Ipad"},
      {1000, 1700, O::Portrait, 1.7f, "Standard"},
      {1000, 1900, O::Portrait, 1.9f, "Galaxy"},
      {1000, 1450, O::Portrait, 1.45f, "GalaxyTab"},
      {2340, 1080, O::LandscapeLeft, 2.1667f, "Galaxy"},
      {2048, 1536, O::LandscapeRight, 1.3333f, "Ipad"},
      // Height over width unless in landscape, whatever the longer side.
      {1920, 1080, O::Portrait, 0.5625f, "Ipad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Screen().SetSize(c.width, c.height);
    Screen().SetOrientation(c.orientation);
    Register();
    EXPECT_NEAR(DeviceManager::ScreenRatio(), c.ratio, 1e-4f);
    // All four answers are compared, so a ratio that falls into two classes or into none fails.
    const std::pair<const char*, bool> classes[] = {
        {"Ipad", DeviceManager::IpadScreen()},
        {"GalaxyTab", DeviceManager::GalaxyTabScreen()},
        {"Standard", DeviceManager::StandardScreen()},
        {"Galaxy", DeviceManager::GalaxyScreen()},
    };
    for (auto& [name, holds] : classes)
      EXPECT_EQ(holds, std::string(name) == c.screenClass) << name;
    // Measured once: a later rotation changes only Landscape.
    Screen().SetOrientation(c.orientation == O::Portrait ? O::LandscapeLeft : O::Portrait);
    // The orientation was just flipped, so a case that began in portrait is now landscape, and the
    // reverse.
    EXPECT_EQ(DeviceManager::Landscape(), c.orientation == O::Portrait);
    EXPECT_NEAR(DeviceManager::ScreenRatio(), c.ratio, 1e-4f);
    // Without this the next Register would stand down and the old ratio would be compared with the
    // new case.
    Unregister();
  }
}

TEST_F(DeviceManagerTest, RegistrationMeasuresTheDeviceAndFlagsTheFirstFrame) {
  Screen().SetSize(540, 960);
  // The native size differs from the window size on purpose: the width, height and diagonal
  // expected below come from the native one.
  Screen().SetNativeSize(1080, 1920);
  Screen().SetDpi(480);
  DeviceManager* manager = Register();
  EXPECT_EQ(DeviceManager::Instance(), manager);
  EXPECT_EQ(DeviceManager::ScreenWidth(), 1080);
  EXPECT_EQ(DeviceManager::ScreenHeight(), 1920);
  // The square root of 1080² + 1920² is about 2202.9 pixels, which at 480 per inch makes about
  // 4.59 inches.
  EXPECT_NEAR(DeviceManager::DiagonalInches(), std::sqrt(1080.f * 1080 + 1920.f * 1920) / 480,
              1e-4);
  EXPECT_EQ(Screen().SleepTimeout(), engine::kSleepTimeoutNever);
  EXPECT_EQ(Device().TargetFrameRate(), 60);
  EXPECT_EQ(DeviceManager::CountryName(), "Austria");
  // Set by registration itself, before any frame has run, and cleared again by the time two frames
  // have passed.
  EXPECT_TRUE(DeviceManager::ResolutionChanged());
  rt->Step();
  rt->Step();
  EXPECT_FALSE(DeviceManager::ResolutionChanged());

  rt->SendAppPause(true);
  rt->SendAppFocus(false);
  EXPECT_TRUE(DeviceManager::Pause);
  EXPECT_FALSE(DeviceManager::Focus);
  rt->SendAppPause(false);
  rt->SendAppFocus(true);
  EXPECT_FALSE(DeviceManager::Pause);
  EXPECT_TRUE(DeviceManager::Focus);

  // A second one stands down.
  engine::Entity* later = engine::Entity::Create("Later");
  later->AddComponent<DeviceManager>();
  EXPECT_FALSE(later->IsActiveSelf());
  EXPECT_EQ(DeviceManager::Instance(), manager);
  Unregister();
  EXPECT_EQ(DeviceManager::Instance(), nullptr);

  // No density: no diagonal.
  Screen().SetDpi(0);
  Register();
  EXPECT_EQ(DeviceManager::DiagonalInches(), 0);
}

TEST_F(DeviceManagerTest, ALocaleWithoutAKnownRegionStillRegistersAndKeepsTheCountry) {
  // Three ways to have no country: no region at all, a region code nobody uses, and a numeric area
  // code that stands for more than one country.
  for (const char* locale : {"C.UTF-8", "xx_ZZ.UTF-8", "es_419.UTF-8"}) {
    SCOPED_TRACE(locale);
    rt->Service<engine::UserLocale>().SetName(locale);
    engine::LogCapture log;
    EXPECT_EQ(DeviceManager::GetCountryName(), "");
    EXPECT_EQ(log.Lines().size(), 1u) << "one line says why";
  }
  // The locale is still es_419 from the loop, so the registrations below find no country of their
  // own and show what happens to the stored one.
  DeviceManager::SetCountryName("Austria");
  engine::LogCapture log;
  Register();
  EXPECT_NE(DeviceManager::Instance(), nullptr);
  // A failed country lookup must not cut registration short before this task is started.
  EXPECT_TRUE(DeviceManager::ResolutionChanged()) << "the first-frame task started";
  EXPECT_EQ(DeviceManager::CountryName(), "Austria");
  Unregister();
  // With the stored value gone there is nothing to keep, so the country reads as empty rather than
  // as some default.
  rt->Settings().DeleteKey("CountryName");
  Register();
  EXPECT_EQ(DeviceManager::CountryName(), "");
  Unregister();
  rt->Service<engine::UserLocale>().SetName("en_GB.UTF-8");
  Register();
  EXPECT_EQ(DeviceManager::CountryName(), "United Kingdom");
}

TEST_F(DeviceManagerTest, UnitConversionsAtTwoDensitiesAndWithoutOne) {
  Screen().SetDpi(480);
  // A dp is one pixel at 160 dots per inch, so 10 dp at 480 are 10 * 480 / 160 = 30 pixels.
  EXPECT_FLOAT_EQ(DeviceManager::ConvertDpToPx(10), 30);
  EXPECT_FLOAT_EQ(DeviceManager::ConvertPxToDp(30), 10);
  Screen().SetDpi(160);
  EXPECT_FLOAT_EQ(DeviceManager::ConvertDpToPx(10), 10);
  EXPECT_FLOAT_EQ(DeviceManager::ConvertPxToDp(25), 25);
  Screen().SetDpi(0);
  // Without a density both directions give 0, although only the conversion to dp would divide by
  // it.
  EXPECT_EQ(DeviceManager::ConvertDpToPx(10), 0);
  EXPECT_EQ(DeviceManager::ConvertPxToDp(30), 0);
}

TEST_F(DeviceManagerTest, CanvasConversionsMeasureTheCommonCanvasAndGiveZeroWithoutOne) {
  Screen().SetSize(540, 960);
  for (float v :
       {DeviceManager::ConvertCanvasToScreenX(100), DeviceManager::ConvertCanvasToScreenY(100),
        DeviceManager::ScaleCanvasLengthReferenceToDevice(100),
        DeviceManager::ConvertScreenToCanvas(100)})
    EXPECT_EQ(v, 0) << "no common canvas yet";

  engine::Entity* e = engine::Entity::Create("CommonUI", /*rect=*/true);
  e->AddComponent<engine::Canvas>();
  auto* scaler = e->AddComponent<engine::CanvasScaler>();
  scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
  // The reference is twice the screen on both axes, so the scale factor is 0.5 whatever the match
  // value. 100 canvas units are then 50 pixels, and the canvas measures exactly its reference
  // size, which leaves a reference length unchanged.
  scaler->SetReferenceResolution({1080, 1920});
  scaler->SetMatchWidthOrHeight(0.5f);
  DeviceManager::SetCommonCanvas(e->GetRectTransform(), scaler);
  EXPECT_FLOAT_EQ(DeviceManager::ConvertCanvasToScreenX(100), 50);
  EXPECT_FLOAT_EQ(DeviceManager::ConvertCanvasToScreenY(100), 50);
  EXPECT_FLOAT_EQ(DeviceManager::ScaleCanvasLengthReferenceToDevice(100), 100);
  EXPECT_FLOAT_EQ(DeviceManager::ConvertScreenToCanvas(50), 100);

  // Zero sizes divide by nothing: 0, never inf or NaN.
  engine::Entity* empty = engine::Entity::Create("Empty", &e->GetTransform(), /*rect=*/true);
  empty->GetRectTransform()->SetSizeDelta({0, 0});
  auto* flat = engine::Entity::Create("Flat")->AddComponent<engine::CanvasScaler>();
  flat->SetReferenceResolution({0, 0});
  DeviceManager::SetCommonCanvas(empty->GetRectTransform(), flat);
  for (float v :
       {DeviceManager::ConvertCanvasToScreenX(100), DeviceManager::ConvertCanvasToScreenY(100),
        DeviceManager::ScaleCanvasLengthReferenceToDevice(100),
        DeviceManager::ConvertScreenToCanvas(100)})
    EXPECT_EQ(v, 0);

  // A destroyed canvas reads as none.
  DeviceManager::SetCommonCanvas(e->GetRectTransform(), scaler);
  rt->Destroy(e);
  rt->Step();
  EXPECT_EQ(DeviceManager::ConvertCanvasToScreenX(100), 0);
}

TEST_F(DeviceManagerTest, VibrationFollowsTheStoredSwitch) {
  DeviceManager::Vibrate(30);
  EXPECT_EQ(Device().VibrateCount(), 0) << "nothing without an instance";
  Register();
  EXPECT_TRUE(DeviceManager::UseVibrate()) << "on by default";
  DeviceManager::Vibrate(30);
  EXPECT_EQ(Device().VibrateCount(), 1);
  EXPECT_EQ(Device().LastVibrateMilliseconds(), 30);

  // A stored value other than 0 and 1 counts as off, while a missing key counts as on.
  rt->Settings().SetInt("UseVibrate", 2);
  EXPECT_FALSE(DeviceManager::UseVibrate()) << "only exactly 1 is on";
  DeviceManager::Vibrate(30);
  EXPECT_EQ(Device().VibrateCount(), 1);
  DeviceManager::SetUseVibrate(true);
  // The fallback of -1 tells a written 0 or 1 from a key that was never stored.
  EXPECT_EQ(rt->Settings().GetInt("UseVibrate", -1), 1);
  DeviceManager::SetUseVibrate(false);
  EXPECT_EQ(rt->Settings().GetInt("UseVibrate", -1), 0);
  DeviceManager::Vibrate(30);
  EXPECT_EQ(Device().VibrateCount(), 1);
}

TEST_F(DeviceManagerTest, ReachabilityAndTheWifiSwitch) {
  Device().SetInternetReachability(engine::NetworkReachability::NotReachable);
  EXPECT_FALSE(DeviceManager::InternetEnabled());
  Device().SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_TRUE(DeviceManager::InternetEnabled());
  Device().SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(DeviceManager::InternetEnabled());
  Register();
  engine::LogCapture log;
  // The call leaves a log line that names Wi-Fi; the answer still comes from the Device service.
  DeviceManager::SetInternetEnabled(false);
  EXPECT_TRUE(log.Contains("Wi-Fi"));
  EXPECT_TRUE(DeviceManager::InternetEnabled()) << "the switch does not change what is reachable";
}

TEST_F(DeviceManagerTest, TheAndroidVersionIsTheTwoCharactersAfterTheFirstDash) {
  struct Case {
    const char* os;
    bool ok;
    int version;
  };
  // Without a dash the reading starts at the beginning of the text, so "29 and more" gives 29 and
  // "Linux" fails on "Li". Both characters must exist, so "API-2" fails, but a leading space is
  // accepted and " 7" reads as 7.
  const Case cases[] = {
      {"Android OS 10 / API-29 (QKQ1.190910.002/V12.0.3.0)", true, 29},
      {"Android OS 5.0 / API-21 (LRX21T)", true, 21},
      {"API- 7", true, 7},
      {"29 and more", true, 29},
      {"Linux 6.1.0 x86_64", false, 5},
      {"API-x9", false, 5},
      {"API-2", false, 5},
      {"API-", false, 5},
      {"-", false, 5},
      {"9", false, 5},
      {"", false, 5},
  };
  for (const Case& c : cases) {
    Device().SetOperatingSystem(c.os);
    // 5 is a marker: on failure the caller's variable must keep the value it had.
    int version = 5;
    EXPECT_EQ(DeviceManager::GetAndroidVersionNum(version), c.ok) << c.os;
    EXPECT_EQ(version, c.version) << c.os;
  }
}

TEST_F(DeviceManagerTest, CountriesNamesAndInstalledApps) {
  std::vector<std::string> countries = DeviceManager::GetCountryList();
  // A set drops duplicates, so equal sizes mean that each country is listed once.
  EXPECT_EQ(std::set<std::string>(countries.begin(), countries.end()).size(), countries.size());
  EXPECT_GT(countries.size(), 100u);
  EXPECT_EQ(countries.front(), "Namibia") << "culture order: af-NA comes first";
  // The bytes C3 A9 are the UTF-8 form of é; the escape ends there because u is not a hex digit.
  for (const char* name : {"Austria", "United States", "R\xC3\xA9union", "Japan"})
    EXPECT_NE(std::find(countries.begin(), countries.end(), name), countries.end()) << name;

  EXPECT_EQ(DeviceManager::Name(), "Player");
  DeviceManager::Name("Sniper");
  EXPECT_EQ(rt->Settings().GetString("Name"), "Sniper");

  EXPECT_FALSE(DeviceManager::IsPackageInstalled("com.example.game"));
  EXPECT_FALSE(IOSInstallChecker::IsPackageInstalled("example://"));
  EXPECT_EQ(DeviceDisplay::scaleFactor(), 1);
}

}  // namespace
