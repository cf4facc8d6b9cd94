// Device facts and app control of one world: the platform kind, device model,
// operating-system text, product name, internet reachability, vibration, the
// installed-app query, opening URLs, quitting, running in the background and the
// target frame rate. Screen facts live in the Screen service (screen.h), the
// user's locale in UserLocale (locale.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;

enum class RuntimePlatform {
  WindowsPlayer,
  WindowsEditor,
  OSXPlayer,
  LinuxPlayer,
  Android,
  IPhonePlayer,
  Other
};

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork
};

const char* RuntimePlatformName(RuntimePlatform platform);

class Device {
 public:
  using UrlOpener = std::function<void(const std::string& url)>;
  // Answers whether the app may quit; any handler answering false keeps it running.
  using QuitHandler = std::function<bool()>;

  explicit Device(Runtime& runtime);

  // The platform this build runs on (LinuxPlayer for the Linux desktop build).
  RuntimePlatform Platform() const { return platform_; }
  // For tests of platform branches (an iOS path, the Android path).
  void SetPlatform(RuntimePlatform platform) { platform_ = platform; }
  // Windows, macOS and Linux players and the editor: the mouse acts as the finger.
  bool IsDesktop() const;
  bool IsMobile() const;
  bool IsEditor() const { return platform_ == RuntimePlatform::WindowsEditor; }

  // Free text on a desktop ("x86_64 PC"); on Android the handset's model.
  const std::string& DeviceModel() const { return deviceModel_; }
  void SetDeviceModel(std::string model) { deviceModel_ = std::move(model); }
  // Free text on a desktop ("Linux 6.1.0 x86_64"). The kit reads the two
  // characters after the first '-' as the Android API level, so the desktop
  // text carries no '-'.
  const std::string& OperatingSystem() const { return operatingSystem_; }
  void SetOperatingSystem(std::string text) { operatingSystem_ = std::move(text); }
  const std::string& ProductName() const { return productName_; }
  void SetProductName(std::string name) { productName_ = std::move(name); }

  // A set value wins; otherwise the machine's network interfaces are asked
  // (ProbeNetworkReachability).
  NetworkReachability InternetReachability() const;
  void SetInternetReachability(NetworkReachability r) { reachability_ = r; }
  // Back to asking the interfaces.
  void ClearInternetReachability() { reachability_.reset(); }
  bool IsInternetReachable() const {
    return InternetReachability() != NetworkReachability::NotReachable;
  }
  // Any interface up and running other than loopback counts as the local
  // network; none, or no way to ask, as not reachable.
  static NetworkReachability ProbeNetworkReachability();

  // Switches Wi-Fi on or off where the platform lets an app do so; false (after
  // one log line, the first time) where it does not, as on a desktop.
  bool SetWifiEnabled(bool on);

  // Receives every vibration; the length in milliseconds, or kShortVibration.
  using Vibrator = std::function<void(int64_t milliseconds)>;
  static constexpr int64_t kShortVibration = -1;
  // The platform's single short vibration.
  void Vibrate() { Vibrate(kShortVibration); }
  // A vibration of `milliseconds` (a length that is not positive is refused with
  // a log line). Every one is counted and handed to the vibrator; without one
  // (a desktop has no vibrator) it is said once in the log.
  void Vibrate(int64_t milliseconds);
  int VibrateCount() const { return vibrateCount_; }
  // The length of the last vibration (kShortVibration for the short one), 0 before any.
  int64_t LastVibrateMilliseconds() const { return lastVibrate_; }
  void SetVibrator(Vibrator vibrator) { vibrator_ = std::move(vibrator); }

  // Whether another app (an Android package name) is installed: the platform's
  // answer when it has a query (the Android bridge sets one). A desktop cannot
  // tell: false, said once in the log.
  bool IsAppInstalled(std::string_view package);
  using AppQuery = std::function<bool(std::string_view package)>;
  void SetAppQuery(AppQuery query) { appQuery_ = std::move(query); }

  // Records `url` and hands it to the platform's opener (browser, store, mail
  // app). Only an http or https address with a host, or a mailto address, that
  // holds no control characters is accepted; anything else (javascript:, file:,
  // data:, smb:, intent: ...) is refused with one log line giving the reason. The opener gets
  // blanks and non-ASCII bytes percent-escaped (a mail subject may hold blanks). The URL is never
  // given to a shell.
  bool OpenURL(std::string_view url);
  // Every URL accepted so far, as requested, oldest first.
  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
  void ClearOpenedUrls() { openedUrls_.clear(); }
  // The backend's real opener (SDL_OpenURL on a desktop); none headless.
  void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
  // The form of `url` the opener receives.
  static std::string EscapeForOpener(std::string_view url);

  // `text` as one URL component, byte by byte over its UTF-8: a blank becomes
  // "%20", and control bytes, bytes above 126 and the reserved characters
  // @&;:<>=?"'/\!#%+$,{}|^[]` become '%' and two lowercase hex digits.
  static std::string EscapeURL(std::string_view text);
  // "mailto:" + address + "?subject=" + the escaped subject + "&body=" + the
  // escaped body; empty when `address` is not one mail address (local@domain).
  // The address's local part is escaped too, so nothing in it can add a header.
  static std::string MailtoURL(std::string_view address, std::string_view subject,
                               std::string_view body);
  // Opens a pre-filled mail in the mail app (OpenURL of MailtoURL); false, after
  // one log line, for an address that is not one.
  bool OpenMail(std::string_view address, std::string_view subject, std::string_view body);

  // Writes the stored settings out and asks the frame loop to stop at the end of the frame.
  void Quit();
  bool QuitRequested() const;
  // Quit handlers answer platform requests (the window closing, the back key on
  // the last screen); handlers are asked in the order they were added.
  int AddQuitHandler(QuitHandler handler);
  void RemoveQuitHandler(int id);
  // A quit request from the platform: quits unless a handler refuses. Answers whether it quits.
  bool RequestQuitFromPlatform();

  // Whether the frame loop keeps running while the app is in the background.
  bool RunInBackground() const { return runInBackground_; }
  void SetRunInBackground(bool on) { runInBackground_ = on; }

  // Frames per second the loop aims at; -1 for the platform default (vsync).
  int TargetFrameRate() const;
  void SetTargetFrameRate(int fps);

 private:
  Runtime& runtime_;
  RuntimePlatform platform_;
  std::string deviceModel_;
  std::string operatingSystem_;
  std::string productName_ = "Longshot";
  std::optional<NetworkReachability> reachability_;
  Vibrator vibrator_;
  int vibrateCount_ = 0;
  int64_t lastVibrate_ = 0;
  bool saidNoVibrator_ = false;
  bool saidNoWifiSwitch_ = false;
  bool saidNoAppQuery_ = false;
  std::vector<std::string> openedUrls_;
  UrlOpener urlOpener_;
  AppQuery appQuery_;
  std::vector<std::pair<int, QuitHandler>> quitHandlers_;
  int nextQuitHandler_ = 1;
  bool runInBackground_ = false;
};

}  // namespace engine
