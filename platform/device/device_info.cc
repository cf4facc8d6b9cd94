/*
 * Tells the program what platform and system it runs on, and carries out requests that reach
 * outside it, such as opening addresses, vibrating and quitting. The platform comes from
 * compile-time macros and the system text from one read, both stored when the Device is built.
 * Opening, vibrating and app queries go through optional callbacks; with none set, the request is
 * recorded, counted or answered no, with a log line. Mail is checked, turned into a mailto URL and
 * passed to OpenURL, which puts every address through RefusalOf before the opener sees it. A quit
 * from the platform asks the registered handlers first, while Quit asks nobody.
 */
#include "platform/device/device_info.h"

#include <cctype>
#include <exception>

#if defined(__unix__) || defined(__APPLE__)
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>
#endif
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace engine {
namespace {

// The order of the tests matters: Android toolchains define __linux__ as well, so Android has to
// be tested before Linux or phones would report LinuxPlayer.
RuntimePlatform BuildPlatform() {
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
  return RuntimePlatform::IPhonePlayer;
#else
  return RuntimePlatform::OSXPlayer;
#endif
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#elif defined(__linux__)
  return RuntimePlatform::LinuxPlayer;
#else
  return RuntimePlatform::Other;
#endif
}

struct SystemText {
  std::string model;
  std::string os;
};

// Gives the model and system strings. With machine "x86_64", system "Linux" and release
// "6.1.0-18-amd64", the model is "x86_64 PC" and the system "Linux 6.1.0 x86_64". A failed uname
// falls through to the fixed texts at the end.
SystemText ReadSystemText() {
#if defined(__unix__) || defined(__APPLE__)
  utsname u{};
  if (uname(&u) == 0) {
    std::string release = u.release;
    // "6.1.0-18-amd64" would read as API level 18 to the kit's Android check.
    release = release.substr(0, release.find('-'));
    return {std::string(u.machine) + " PC",
            std::string(u.sysname) + " " + release + " " + u.machine};
  }
#endif
#if defined(_WIN32)
  return {"PC", "Windows"};
#else
  return {"PC", "Unknown OS"};
#endif
}

// True when the text before the first ':' is a well-formed scheme: a letter, then letters, digits,
// '+', '-' or '.'. So "mailto:x" passes, while ":x", "1a:x" and "a/b:c" fail.
bool HasScheme(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    unsigned char c = url[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool HasControlCharacters(std::string_view url) {
  // The bytes are read as unsigned, so UTF-8 bytes from 0x80 up are not taken for negative values
  // below 0x20.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Why `url` is not opened, or empty when it may be: only web pages and mail go to the
// platform's opener; any other scheme (javascript:, file:, data:, smb:, intent:, an app's
// own) could run code or reach local files and shares.
std::string RefusalOf(std::string_view url) {
  if (!HasScheme(url) || HasControlCharacters(url)) return "not a URL with a scheme";
  // Schemes are case-insensitive, so "HTTP:" must match "http". HasScheme has already ensured that
  // a ':' exists, and lowering keeps the length, so the scheme's size also locates the rest.
  const std::string scheme = Lower(url.substr(0, url.find(':')));
  const std::string_view rest = url.substr(scheme.size() + 1);
  if (scheme == "http" || scheme == "https") {
    if (!rest.starts_with("//")) return "a web address needs \"//\" and a host";
    // The authority runs from after "//" to the first '/', '?' or '#'. When none follows, the
    // count is still huge after subtracting 2 and substr clamps it to the end.
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    // Drops any user part: "user@host:80" leaves "host:80". Without an '@', rfind gives npos, and
    // npos + 1 wraps to 0, which keeps the whole authority.
    const std::string_view host = authority.substr(authority.rfind('@') + 1);
    if (host.empty() || host.front() == ':') return "a web address needs a host";
    return {};
  }
  if (scheme == "mailto") {
    if (rest.empty() || rest.front() == '?') return "a mail address is missing";
    return {};
  }
  return "the scheme \"" + scheme + "\" is not opened (only http, https and mailto)";
}

// The printable start of `text`, for a log line.
std::string Shown(std::string_view text) {
  // Cuts to 200 bytes, so a huge address cannot flood the log; the control characters replaced
  // below cannot break the line.
  std::string shown(text.substr(0, 200));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (text.size() > 200) shown += "...";
  return shown;
}

bool IsAtext(unsigned char c) {
  static constexpr std::string_view specials = "!#$%&'*+-/=?^_`{|}~";
  return std::isalnum(c) || specials.find(static_cast<char>(c)) != std::string_view::npos;
}

// local@domain: dot-separated atoms of letters, digits and !#$%&'*+-/=?^_`{|}~ before the
// one '@', dot-separated labels of letters, digits and inner hyphens after it.
bool IsMailAddress(std::string_view address) {
  const size_t at = address.find('@');
  if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos ||
      address.size() > 254)
    return false;
  const std::string_view local = address.substr(0, at), domain = address.substr(at + 1);
  // Splits the text at dots and tests each part, first as a whole with `piece`, then byte by byte
  // with `allowed`. Empty parts fail, so "a..b", ".a" and "a." are all refused. The emptiness test
  // comes first because the label check reads front() and back().
  auto dotted = [](std::string_view text, auto&& allowed, auto&& piece) {
    if (text.empty()) return false;
    size_t start = 0;
    for (;;) {
      const size_t dot = text.find('.', start);
      const std::string_view part = text.substr(start, dot - start);
      if (part.empty() || !piece(part)) return false;
      for (unsigned char c : part)
        if (!allowed(c)) return false;
      if (dot == std::string_view::npos) return true;
      start = dot + 1;
    }
  };
  const bool localOk =
      local.size() <= 64 && dotted(local, IsAtext, [](std::string_view) { return true; });
  const bool domainOk = dotted(
      domain, [](unsigned char c) { return std::isalnum(c) || c == '-'; },
      [](std::string_view label) {
        return label.size() <= 63 && label.front() != '-' && label.back() != '-';
      });
  return localOk && domainOk;
}

}  // namespace

// The switch has no default, so compilers can warn when an enumerator is added without a name. The
// last return covers values outside the enumeration.
const char* RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::Other:
      return "Other";
  }
  return "Other";
}

Device::Device(Runtime& runtime) : runtime_(runtime), platform_(BuildPlatform()) {
  SystemText text = ReadSystemText();
  deviceModel_ = std::move(text.model);
  operatingSystem_ = std::move(text.os);
}

// RuntimePlatform::Other is neither desktop nor mobile, so a false answer here does not imply
// IsMobile().
bool Device::IsDesktop() const {
  switch (platform_) {
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::LinuxPlayer:
      return true;
    default:
      return false;
  }
}

bool Device::IsMobile() const {
  return platform_ == RuntimePlatform::Android || platform_ == RuntimePlatform::IPhonePlayer;
}

// Escapes only spaces and bytes from 0x7f up, as "é" in UTF-8 becomes "%C3%A9". A '%' stays as it
// is, so escapes already in the URL are not escaped twice.
std::string Device::EscapeForOpener(std::string_view url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (unsigned char c : url) {
    if (c == ' ' || c >= 0x7f) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Escapes text for use as one component of a URL: "a b&c" becomes "a%20b%26c". Since '%' is
// escaped too, apply it once only; a second pass turns "%20" into "%2520".
std::string Device::EscapeURL(std::string_view text) {
  static constexpr std::string_view reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == ' ') {
      out += "%20";
    } else if (c < 32 || c > 126 || reserved.find(static_cast<char>(c)) != std::string_view::npos) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Device::MailtoURL(std::string_view address, std::string_view subject,
                              std::string_view body) {
  if (!IsMailAddress(address)) return {};
  // The address's own '?', '&', '=' and '%' are escaped, so it can add no header.
  std::string url = "mailto:";
  const size_t at = address.find('@');
  url += EscapeURL(address.substr(0, at));
  // The '@' and the domain go in unescaped, since the check has limited the domain to letters,
  // digits, hyphens and dots.
  url += address.substr(at);
  url += "?subject=";
  url += EscapeURL(subject);
  url += "&body=";
  url += EscapeURL(body);
  return url;
}

bool Device::OpenMail(std::string_view address, std::string_view subject, std::string_view body) {
  // Checked here as well as in MailtoURL, so the log names the rejected address instead of OpenURL
  // refusing an empty URL.
  if (!IsMailAddress(address)) {
    Log::Warning("device: refused to write a mail to \"" + Shown(address) +
                 "\" (not a mail address)");
    return false;
  }
  return OpenURL(MailtoURL(address, subject, body));
}

// True means the URL passed RefusalOf and was recorded, not that anything opened: a missing or
// throwing opener still gives true. The record keeps the URL as given, while the opener gets the
// escaped form.
bool Device::OpenURL(std::string_view url) {
  if (const std::string why = RefusalOf(url); !why.empty()) {
    Log::Warning("device: refused to open \"" + Shown(url) + "\" (" + why + ")");
    return false;
  }
  openedUrls_.emplace_back(url);
  if (!urlOpener_) {
    Log::Info("device: no browser, store or mail app to open \"" + std::string(url) +
              "\"; it is only recorded");
    return true;
  }
  try {
    urlOpener_(EscapeForOpener(url));
  } catch (const std::exception& e) {
    Log::Error(std::string("device: the URL opener failed: ") + e.what());
  } catch (...) {
    Log::Error("device: the URL opener failed");
  }
  return true;
}

// A reachability value that has been set takes precedence over the probe.
NetworkReachability Device::InternetReachability() const {
  return reachability_ ? *reachability_ : ProbeNetworkReachability();
}

NetworkReachability Device::ProbeNetworkReachability() {
#if defined(__EMSCRIPTEN__)
  // The page sees no network interfaces; the browser says whether it is online.
  return emscripten_run_script_int("navigator.onLine ? 1 : 0") != 0
             ? NetworkReachability::ReachableViaLocalAreaNetwork
             : NetworkReachability::NotReachable;
#elif defined(__unix__) || defined(__APPLE__)
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  // Stops at the first interface that is up, running and not loopback; going on would let a later
  // idle one overwrite the answer. This shows a local link, not that the internet answers, and
  // does not tell Wi-Fi from mobile data.
  for (ifaddrs* i = list; i != nullptr && !up; i = i->ifa_next) {
    const unsigned flags = i->ifa_flags;
    up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
#else
  return NetworkReachability::ReachableViaLocalAreaNetwork;
#endif
}

bool Device::SetWifiEnabled(bool /*on*/) {
  if (!saidNoWifiSwitch_) {
    saidNoWifiSwitch_ = true;
    Log::Info("device: an app cannot switch Wi-Fi on this platform");
  }
  return false;
}

// kShortVibration is accepted whatever its sign; other lengths must be positive. A refused call
// leaves the count and the last length untouched, while an accepted one updates both before the
// vibrator runs, even if that then fails.
void Device::Vibrate(int64_t milliseconds) {
  if (milliseconds <= 0 && milliseconds != kShortVibration) {
    Log::Warning("device: vibration of " + std::to_string(milliseconds) +
                 " ms refused (not a positive length)");
    return;
  }
  ++vibrateCount_;
  lastVibrate_ = milliseconds;
  if (!vibrator_) {
    if (!saidNoVibrator_) {
      saidNoVibrator_ = true;
      Log::Info("device: no vibrator on this platform; vibrations are counted only");
    }
    return;
  }
  try {
    vibrator_(milliseconds);
  } catch (const std::exception& e) {
    Log::Error(std::string("device: the vibrator failed: ") + e.what());
  } catch (...) {
    Log::Error("device: the vibrator failed");
  }
}

bool Device::IsAppInstalled(std::string_view package) {
  if (appQuery_) return appQuery_(package);
  if (!saidNoAppQuery_) {
    saidNoAppQuery_ = true;
    Log::Info("device: this platform cannot tell whether another app is installed; answering no");
  }
  return false;
}

// Flushes the stored settings before requesting the quit, and does so without consulting the quit
// handlers.
void Device::Quit() {
  runtime_.Settings().Flush();
  runtime_.RequestQuit();
}

bool Device::QuitRequested() const {
  return runtime_.QuitRequested();
}

// Ids come from a rising counter and are not reused after removal, so an old id cannot remove a
// newer handler.
int Device::AddQuitHandler(QuitHandler handler) {
  int id = nextQuitHandler_++;
  quitHandlers_.emplace_back(id, std::move(handler));
  return id;
}

void Device::RemoveQuitHandler(int id) {
  std::erase_if(quitHandlers_, [id](const auto& h) { return h.first == id; });
}

// Asks the handlers in the order they were added. The first refusal ends the round, so later
// handlers are not asked and the program keeps running. A handler that throws counts as agreeing,
// because `allow` is still true. One removed by an earlier handler during the round is still
// called, from the copy.
bool Device::RequestQuitFromPlatform() {
  // A copy: a handler may remove itself.
  auto handlers = quitHandlers_;
  for (auto& [id, handler] : handlers) {
    if (!handler) continue;
    bool allow = true;
    try {
      allow = handler();
    } catch (const std::exception& e) {
      Log::Error(std::string("device: a quit handler failed: ") + e.what());
    } catch (...) {
      Log::Error("device: a quit handler failed");
    }
    if (!allow) return false;
  }
  Quit();
  return true;
}

int Device::TargetFrameRate() const {
  return runtime_.GetTime().targetFrameRate;
}

// Zero and negative rates are all stored as -1, the platform default, so TargetFrameRate returns
// -1 after a call with 0.
void Device::SetTargetFrameRate(int fps) {
  runtime_.GetTime().targetFrameRate = fps > 0 ? fps : -1;
}

}  // namespace engine
