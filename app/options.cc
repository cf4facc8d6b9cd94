#include "app/options.h"

#include "app/bot.h"
#include "app/games.h"
#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace longshot {
namespace {

template <class T>
bool ParseEntire(std::string_view text, T& out) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(value)) return false;
  out = value;
  return true;
}

// TEXT cut at every SEPARATOR; "1," has an empty last part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// "http://HOST..." or "https://HOST..." with no blank or control character in it.
bool IsWebRoot(const std::string& url) {
  for (const char* scheme : {"http://", "https://"}) {
    if (url.starts_with(scheme) && url.size() > std::string_view(scheme).size() &&
        std::none_of(url.begin(), url.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 127; }))
      return true;
  }
  return false;
}

// The lines for options that do nothing with the others given.
std::vector<std::string> UnusedOptions(const Options& o, const std::vector<std::string>& given) {
  std::vector<std::string> unused;
  if (o.help) return unused;
  for (const auto& name : given) {
    if (o.dumpSettings) {
      if (name != "--dump-settings" && name != "--data-dir")
        unused.push_back(name + " has no effect with --dump-settings");
    } else if (o.headless && (name == "--screenshot-at" || name == "--screenshot-dir")) {
      unused.push_back(name + " has no effect with --headless: there is no window to capture");
    } else if (name == "--screenshot-dir" && o.screenshotAt.empty()) {
      unused.push_back("--screenshot-dir has no effect without --screenshot-at");
    }
  }
  return unused;
}

}  // namespace

bool ParseNumber(std::string_view text, int& out) {
  return ParseEntire(text, out);
}

bool ParseNumber(std::string_view text, uint64_t& out) {
  return ParseEntire(text, out);
}

bool ParseNumber(std::string_view text, double& out) {
  return ParseEntire(text, out);
}

std::string Usage() {
  std::string games;
  for (const kit::GameEntry* game : Games()) {
    std::string name = "    " + game->name;
    name.resize(std::max<size_t>(name.size() + 1, 26), ' ');
    games += name + game->description + "\n";
  }
  return "usage: longshot [options]\n"
         "  --game NAME             the game to run (default " +
         Games().front()->name + "):\n" + games +
         ""
         "  --headless              no window and no audio device; a fixed 60 frames per second\n"
         "  --size WxH              window (or headless screen) size in pixels (default 540x960)\n"
         "  --data-dir DIR          where settings.sqlite3, the cache folder and analytics.jsonl "
         "live\n"
         "  --max-seconds S         quit after S seconds of game time\n"
         "  --dump-settings         print every stored setting as key<TAB>type<TAB>value and exit\n"
         "  --bot STRATEGY          the game's bot drives the real input path: perfect, miss or\n"
         "                          mixed:P in the sniper game; perfect in the others\n"
         "  --seed N                seed of the shared random generator and of the bot\n"
         "  --stages N              quit after N completed stages (the tutorial counts as one;\n"
         "                          in the template game, N won levels)\n"
         "  --screenshot-at T[,T…]  write the window to DIR/frame-T.png at those game times\n"
         "  --screenshot-dir DIR    folder for --screenshot-at\n"
         "  --data-server URL       the publisher's data server (http or https root) for this "
         "run:\n"
         "                          the cross-promotion list and videos come from URL/controller\n"
         "  --script T=A[,T=A…]     at game time T press the back key (A = back) or tap the shown\n"
         "                          button named A with the mouse, as a player would\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  o.game = Games().front()->name;
  std::vector<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.starts_with("-") && std::find(given.begin(), given.end(), a) == given.end())
      given.push_back(a);
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--game") {
      if (!value(v)) return std::nullopt;
      if (FindGame(v) == nullptr) {
        error = "--game needs " + GameNames() + ", not \"" + v + "\"";
        return std::nullopt;
      }
      o.game = v;
    } else if (a == "--dump-settings") {
      o.dumpSettings = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--data-dir needs a folder";
        return std::nullopt;
      }
      o.dataDir = v;
    } else if (a == "--max-seconds") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.maxSeconds) || o.maxSeconds < 0) {
        error = "--max-seconds needs a number of seconds, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      size_t x = v.find('x');
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) ||
          !ParseNumber(v.substr(x + 1), o.height) || o.width <= 0 || o.height <= 0) {
        error = "--size needs WIDTHxHEIGHT in pixels, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--bot") {
      // Each game's bot reads its strategy when the game starts.
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--bot needs a strategy";
        return std::nullopt;
      }
      o.bot = v;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      uint64_t seed = 0;
      if (!ParseNumber(v, seed)) {
        error = "--seed needs a whole number, not \"" + v + "\"";
        return std::nullopt;
      }
      o.seed = seed;
    } else if (a == "--stages") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.stages) || o.stages < 1) {
        error = "--stages needs a count of 1 or more, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--screenshot-at") {
      if (!value(v)) return std::nullopt;
      for (const auto& part : Split(v, ',')) {
        double t = 0;
        if (!ParseNumber(part, t) || t < 0) {
          error = "--screenshot-at needs game times in seconds, not \"" + part + "\"";
          return std::nullopt;
        }
        o.screenshotAt.push_back(t);
      }
    } else if (a == "--script") {
      if (!value(v)) return std::nullopt;
      if (!ParseInputScript(v, error)) return std::nullopt;
      o.script = v;
    } else if (a == "--data-server") {
      if (!value(v)) return std::nullopt;
      if (!IsWebRoot(v)) {
        error = "--data-server needs an http:// or https:// address, not \"" + v + "\"";
        return std::nullopt;
      }
      while (v.ends_with("/")) v.pop_back();
      o.dataServer = v;
    } else if (a == "--screenshot-dir") {
      if (!value(v)) return std::nullopt;
      o.screenshotDir = v;
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  const kit::GameEntry* game = FindGame(o.game);
  if (game == nullptr) {
    error = "no game is named \"" + o.game + "\"";
    return std::nullopt;
  }
  if (!o.bot.empty() && game->checkBot != nullptr && !game->checkBot(o.bot, error))
    return std::nullopt;
  if (!o.screenshotAt.empty() && o.screenshotDir.empty()) {
    error = "--screenshot-at needs --screenshot-dir";
    return std::nullopt;
  }
  o.unused = UnusedOptions(o, given);
  return o;
}

}  // namespace longshot
