// DeviceManager: the kit's one source of device facts — screen proportions and
// the screen class they fall in, the physical diagonal, conversions between
// density-independent points, pixels and the common canvas, the vibration switch
// and call, reachability, the device country, the Android version and whether
// another app is installed. All of it is static; the component, placed in the
// first scene, measures the screen once when it registers. Its companions:
// DeviceDisplay (the display scale factor) and IOSInstallChecker (the iOS form
// of the installed-app test).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {
class CanvasScaler;
class RectTransform;
}  // namespace engine

namespace kit {

class DeviceManager : public engine::Component {
 public:
  static DeviceManager* Instance() { return instance_.Get(); }

  // True during the first frame after registration.
  static bool ResolutionChanged() { return resolutionChanged; }
  // The display's native size in pixels (the panel, not the rendering size).
  static float ScreenWidth() { return screenWidth; }
  static float ScreenHeight() { return screenHeight; }
  // The last pause and focus states the platform reported.
  static inline bool Pause = false;
  static inline bool Focus = true;
  // Long side over short side of the rendering size at registration (height
  // over width unless the screen is in landscape).
  static float ScreenRatio() { return screenRatio; }
  // The physical diagonal in inches; 0 when the platform reports no density.
  static float DiagonalInches() { return diagonalInches; }

  // "UseVibrate": true only when the stored value is exactly 1.
  static bool UseVibrate();
  static void SetUseVibrate(bool value);
  // "Name", the player's display name ("Player" until set). The setter is an
  // overload because SetName is the object's own name.
  static std::string Name();
  static void Name(std::string_view value);
  // "CountryName": the English name of the device country, rewritten at registration.
  static std::string CountryName();
  static void SetCountryName(std::string_view value);

  // Exactly one holds for any ratio above 0.
  static bool IpadScreen() { return screenRatio > 0 && screenRatio < 1.45f; }
  static bool GalaxyTabScreen() { return screenRatio >= 1.45f && screenRatio < 1.7f; }
  static bool StandardScreen() { return screenRatio >= 1.7f && screenRatio < 1.9f; }
  static bool GalaxyScreen() { return screenRatio >= 1.9f; }
  // Landscape-left or landscape-right, read live.
  static bool Landscape();

  // A divisor that is not positive (no density, no canvas, zero sizes) gives 0.
  static float ConvertDpToPx(float dp);
  static float ConvertPxToDp(float px);
  static float ConvertCanvasToScreenX(float canvasLength);
  static float ConvertCanvasToScreenY(float canvasLength);
  static float ScaleCanvasLengthReferenceToDevice(float referenceLength);
  static float ConvertScreenToCanvas(float screenLength);

  // Vibrates for `millisec` ms while UseVibrate holds; nothing without an instance.
  static void Vibrate(long millisec);
  // Reachable by carrier data or a local network.
  static bool InternetEnabled();
  // Asks the platform to switch Wi-Fi; failures are ignored. Nothing without an instance.
  static void SetInternetEnabled(bool on);
  // The English name of the device locale's region; empty (after a log line)
  // when the locale names no region or one the region data does not know.
  static std::string GetCountryName();
  // The language code of the device locale ("zh", "en"); empty for the "C" locale or without
  // a runtime.
  static std::string GetLanguage();
  // The English names of the regions of every specific culture, each once, in culture order.
  static std::vector<std::string> GetCountryList();
  // The two characters after the first '-' of the operating-system text (the
  // first two without a '-') as a decimal number into `version`. False, with
  // `version` unchanged, when they are not a number or the text is too short.
  static bool GetAndroidVersionNum(int& version);
  static bool IsPackageInstalled(std::string_view packageName);

  // The common canvas the canvas conversions measure against: the common UI's
  // laid-out rectangle and its canvas scaler. The common UI sets it when it
  // registers; until then (or once they are gone) those conversions give 0.
  static void SetCommonCanvas(engine::RectTransform* rect, engine::CanvasScaler* scaler);

  void OnCreate() override;
  void OnAppPause(bool paused) override;
  void OnAppFocus(bool focused) override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<DeviceManager> instance_;
  // Init: the measurements taken at registration.
  void Init();
  engine::Routine ChangeResolution();

  static inline bool resolutionChanged = false;
  static inline float screenWidth = 0;
  static inline float screenHeight = 0;
  static inline float screenRatio = 0;
  static inline float diagonalInches = 0;
  static inline engine::Ref<engine::RectTransform> commonRect;
  static inline engine::Ref<engine::CanvasScaler> commonScaler;
  bool registered_ = false;
};

class DeviceDisplay : public engine::Component {
 public:
  static int scaleFactor() { return 1; }
};

class IOSInstallChecker : public engine::Component {
 public:
  // True when the iOS host reports an app answering the URL scheme; on every
  // other platform the host is not asked and the answer is false.
  static bool IsPackageInstalled(std::string_view schemeName);

 private:
  // The host's function (native library "PluginName"); 1 means installed.
  static int isTolvaneInstalled(const std::string& schemeName);
};

}  // namespace kit
