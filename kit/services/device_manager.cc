/*
 * Answers questions about the device, its screen and its country from the current runtime's
 * services and saved settings, with a neutral value when no runtime exists. One component
 * registers itself; on creation it measures the screen, sets sleep and frame rate, and saves the
 * country. From then on it alone records pause and focus changes. The canvas conversions depend on
 * the rectangle and scaler given to SetCommonCanvas and answer 0 until they are set.
 */
#include "kit/services/device_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/device/device_info.h"
#include "platform/device/locale.h"
#include "platform/device/regions.h"
#include "platform/device/screen.h"
#include "platform/ui/canvas_scaler.h"

namespace kit {

#if defined(__APPLE__) && TARGET_OS_IPHONE
// Provided by the iOS host in the native library "PluginName".
extern "C" int isTolvaneInstalled(const char* schemeName);
#endif

namespace {

// Keys of the saved settings; under a changed key, values stored before would no longer be found.
constexpr const char* kUseVibrate = "UseVibrate";
constexpr const char* kName = "Name";
constexpr const char* kCountryName = "CountryName";

engine::Runtime* CurrentRuntime() {
  return engine::Runtime::CurrentOrNull();
}

// A screen without a known dpi or a canvas without a size gives 0 here instead of infinity, which
// would spread through the conversions.
float Divide(float numerator, float denominator) {
  return denominator > 0 ? numerator / denominator : 0;
}

// A decimal integer with blanks around it and a leading sign allowed.
bool ParseInt(std::string_view text, int& value) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Blanks alone or a lone sign are no number. `value` stays untouched on every failure.
  if (text.empty()) return false;
  int result = 0;
  // The sum is not checked against the range of int, so the text has to be short; the call in
  // GetAndroidVersionNum passes two characters.
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    result = result * 10 + (c - '0');
  }
  value = negative ? -result : result;
  return true;
}

}  // namespace

bool DeviceManager::UseVibrate() {
  engine::Runtime* rt = CurrentRuntime();
  // The default of 1 leaves vibration on until it is switched off; a stored value other than 1
  // counts as off.
  return rt != nullptr && rt->Settings().GetInt(kUseVibrate, 1) == 1;
}

void DeviceManager::SetUseVibrate(bool value) {
  if (engine::Runtime* rt = CurrentRuntime()) rt->Settings().SetInt(kUseVibrate, value ? 1 : 0);
}

std::string DeviceManager::Name() {
  engine::Runtime* rt = CurrentRuntime();
  return rt != nullptr ? rt->Settings().GetString(kName, "Player") : "Player";
}

void DeviceManager::Name(std::string_view value) {
  if (engine::Runtime* rt = CurrentRuntime()) rt->Settings().SetString(kName, value);
}

std::string DeviceManager::CountryName() {
  engine::Runtime* rt = CurrentRuntime();
  return rt != nullptr ? rt->Settings().GetString(kCountryName) : "";
}

void DeviceManager::SetCountryName(std::string_view value) {
  if (engine::Runtime* rt = CurrentRuntime()) rt->Settings().SetString(kCountryName, value);
}

bool DeviceManager::Landscape() {
  engine::Runtime* rt = CurrentRuntime();
  if (rt == nullptr) return false;
  const engine::ScreenOrientation o = rt->Service<engine::Screen>().Orientation();
  return o == engine::ScreenOrientation::LandscapeLeft ||
         o == engine::ScreenOrientation::LandscapeRight;
}

float DeviceManager::ConvertDpToPx(float dp) {
  engine::Runtime* rt = CurrentRuntime();
  // One dp is one pixel at 160 dpi, so at 320 dpi 10 dp become 20 px.
  return rt != nullptr ? rt->Service<engine::Screen>().Dpi() * dp / 160 : 0;
}

float DeviceManager::ConvertPxToDp(float px) {
  engine::Runtime* rt = CurrentRuntime();
  return rt != nullptr ? Divide(px * 160, rt->Service<engine::Screen>().Dpi()) : 0;
}

float DeviceManager::ConvertCanvasToScreenX(float canvasLength) {
  engine::Runtime* rt = CurrentRuntime();
  engine::RectTransform* rect = commonRect.Get();
  if (rt == nullptr || rect == nullptr) return 0;
  // Pixels per canvas unit times the length: a 1080 px wide screen over a canvas 540 wide makes
  // 100 units 200 px.
  return Divide(static_cast<float>(rt->Service<engine::Screen>().Width()), rect->GetSize().x) *
         canvasLength;
}

float DeviceManager::ConvertCanvasToScreenY(float canvasLength) {
  engine::Runtime* rt = CurrentRuntime();
  engine::RectTransform* rect = commonRect.Get();
  if (rt == nullptr || rect == nullptr) return 0;
  return Divide(static_cast<float>(rt->Service<engine::Screen>().Height()), rect->GetSize().y) *
         canvasLength;
}

float DeviceManager::ScaleCanvasLengthReferenceToDevice(float referenceLength) {
  engine::RectTransform* rect = commonRect.Get();
  engine::CanvasScaler* scaler = commonScaler.Get();
  if (rect == nullptr || scaler == nullptr) return 0;
  // Only the heights decide: a canvas 2400 high with a reference of 1920 scales by 1.25, so 100
  // becomes 125.
  return Divide(rect->GetSize().y, scaler->GetReferenceResolution().y) * referenceLength;
}

float DeviceManager::ConvertScreenToCanvas(float screenLength) {
  engine::Runtime* rt = CurrentRuntime();
  engine::RectTransform* rect = commonRect.Get();
  if (rt == nullptr || rect == nullptr) return 0;
  // Reverses ConvertCanvasToScreenX and uses the horizontal scale for any length. With 2 px per
  // unit, 200 px give 100; a canvas without width makes the scale 0, and the second division then
  // answers 0 too.
  const float screenPerCanvas =
      Divide(static_cast<float>(rt->Service<engine::Screen>().Width()), rect->GetSize().x);
  return Divide(screenLength, screenPerCanvas);
}

void DeviceManager::Vibrate(long millisec) {
  DeviceManager* instance = instance_.Get();
  // Needs both the registered component and the user's consent in the settings.
  if (instance == nullptr || !UseVibrate()) return;
  instance->GetRuntime().Service<engine::Device>().Vibrate(static_cast<int64_t>(millisec));
}

bool DeviceManager::InternetEnabled() {
  engine::Runtime* rt = CurrentRuntime();
  // No runtime counts as offline. The text fetches of DataManager poll this once a second before
  // their first request.
  return rt != nullptr && rt->Service<engine::Device>().IsInternetReachable();
}

void DeviceManager::SetInternetEnabled(bool on) {
  // Switches Wi-Fi only, while InternetEnabled asks about reachability, so the two need not agree
  // afterwards.
  if (DeviceManager* instance = instance_.Get())
    instance->GetRuntime().Service<engine::Device>().SetWifiEnabled(on);
}

std::string DeviceManager::GetCountryName() {
  engine::Runtime* rt = CurrentRuntime();
  if (rt == nullptr) return "";
  const engine::UserLocale& locale = rt->Service<engine::UserLocale>();
  // A locale may name a language without a region, which is only noted; a region code without a
  // known name is a warning. Both give "", which Init takes as no country found.
  if (locale.Region().empty()) {
    engine::Log::Info("DeviceManager: no country from the locale " + locale.Name() +
                      ", which names no region");
    return "";
  }
  std::string_view name = engine::RegionEnglishName(locale.Region());
  if (name.empty()) {
    engine::Log::Warning("DeviceManager: unknown region code \"" + locale.Region() +
                         "\"; no country name");
    return "";
  }
  return std::string(name);
}

std::string DeviceManager::GetLanguage() {
  engine::Runtime* rt = CurrentRuntime();
  return rt != nullptr ? rt->Service<engine::UserLocale>().Language() : "";
}

std::vector<std::string> DeviceManager::GetCountryList() {
  std::vector<std::string> names;
  for (std::string_view culture : engine::SpecificCultureNames()) {
    std::string_view name = engine::RegionEnglishName(engine::CultureRegion(culture));
    // Several cultures can share a region, as en-CA and fr-CA do, so a name is added only the
    // first time. The list keeps the order of the cultures.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
      names.emplace_back(name);
  }
  return names;
}

bool DeviceManager::GetAndroidVersionNum(int& version) {
  engine::Runtime* rt = CurrentRuntime();
  if (rt == nullptr) return false;
  const std::string& text = rt->Service<engine::Device>().OperatingSystem();
  const size_t dash = text.find('-');
  // Reads the two characters after the first dash, so a text containing "API-33" gives 33. Without
  // a dash the first two characters are tried, and letters there make the parse fail.
  const size_t start = dash == std::string::npos ? 0 : dash + 1;
  // Checked before substr, which throws when the start lies beyond the end of the text.
  if (text.size() < start + 2) return false;
  return ParseInt(std::string_view(text).substr(start, 2), version);
}

bool DeviceManager::IsPackageInstalled(std::string_view packageName) {
  engine::Runtime* rt = CurrentRuntime();
  return rt != nullptr && rt->Service<engine::Device>().IsAppInstalled(packageName);
}

void DeviceManager::SetCommonCanvas(engine::RectTransform* rect, engine::CanvasScaler* scaler) {
  commonRect = rect;
  commonScaler = scaler;
}

void DeviceManager::OnCreate() {
  // The first live component stays registered; a later one goes inactive and skips the setup
  // below.
  if (DeviceManager* live = instance_.Get(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance_ = this;
  registered_ = true;
  Init();
  StartTask(ChangeResolution());
}

void DeviceManager::Init() {
  engine::Runtime& rt = GetRuntime();
  engine::Screen& screen = rt.Service<engine::Screen>();
  const float width = static_cast<float>(screen.Width());
  const float height = static_cast<float>(screen.Height());
  // Long side over short side in both positions: 1080 x 2400 upright and 2400 x 1080 on its side
  // both give about 2.22.
  screenRatio = Landscape() ? Divide(width, height) : Divide(height, width);
  screenWidth = static_cast<float>(screen.NativeWidth());
  screenHeight = static_cast<float>(screen.NativeHeight());
  // Pythagoras on the native pixels, divided by the dpi: 1080 x 2400 at 400 dpi is about 2632 px,
  // or 6.6 inches.
  diagonalInches =
      Divide(std::sqrt(screenWidth * screenWidth + screenHeight * screenHeight), screen.Dpi());
  screen.SetSleepTimeout(engine::kSleepTimeoutNever);
  rt.Service<engine::Device>().SetTargetFrameRate(60);
  // A locale without a known region keeps the country found before.
  const std::string country = GetCountryName();
  if (!country.empty() || CountryName().empty()) SetCountryName(country);
}

// The flag stays up from the start of the task until it resumes in the next frame, so code that
// checks every frame can notice it without resetting it.
engine::Routine DeviceManager::ChangeResolution() {
  resolutionChanged = true;
  co_await engine::NextFrame{};
  resolutionChanged = false;
}

void DeviceManager::OnAppPause(bool paused) {
  // A duplicate that stood down must not overwrite the state the registered component records; the
  // same holds for the focus.
  if (registered_) Pause = paused;
}

void DeviceManager::OnAppFocus(bool focused) {
  if (registered_) Focus = focused;
}

void DeviceManager::OnDestroy() {
  // Only the registered component may clear the reference, so destroying a duplicate leaves the
  // live one in place.
  if (registered_ && instance_.Raw() == this) instance_.Reset();
}

bool IOSInstallChecker::IsPackageInstalled(std::string_view schemeName) {
  // The copy into a string supplies the terminating null that the C function needs and a view does
  // not promise.
  return isTolvaneInstalled(std::string(schemeName)) == 1;
}

int IOSInstallChecker::isTolvaneInstalled(const std::string& schemeName) {
#if defined(__APPLE__) && TARGET_OS_IPHONE
  // The qualified name reaches the host's C function; unqualified, the call would convert the
  // pointer back to a string and enter this member again.
  return ::kit::isTolvaneInstalled(schemeName.c_str());
#else
  (void)schemeName;
  // On other platforms there is no such function to ask, so every scheme counts as not installed.
  return 0;
#endif
}

}  // namespace kit
