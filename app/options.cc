#include "app/options.h"

#include "app/bot.h"

#include <charconv>
#include <sstream>

namespace longshot {
namespace {

bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  in >> out;
  return !in.fail() && in.eof();
}

template <class T>
bool ParseInt(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string Usage() {
  return "usage: longshot [options]\n"
         "  --headless              no window and no audio device; a fixed 60 frames per second\n"
         "  --size WxH              window (or headless screen) size in pixels (default 540x960)\n"
         "  --data-dir DIR          where settings.sqlite3, the cache folder and analytics.jsonl "
         "live\n"
         "  --max-seconds S         quit after S seconds of game time\n"
         "  --dump-settings         print every stored setting as key<TAB>type<TAB>value and exit\n"
         "  --bot STRATEGY          perfect, miss or mixed:P drives the real input path\n"
         "  --seed N                seed of the shared random generator and of the bot\n"
         "  --stages N              quit after N completed stages (the tutorial counts as one)\n"
         "  --screenshot-at T[,T…]  write the window to DIR/frame-T.png at those game times\n"
         "  --screenshot-dir DIR    folder for --screenshot-at\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
      if (!ParseDouble(v, o.maxSeconds) || o.maxSeconds < 0) {
        error = "--max-seconds needs a number of seconds, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      size_t x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width) ||
          !ParseInt(v.substr(x + 1), o.height) || o.width <= 0 || o.height <= 0) {
        error = "--size needs WIDTHxHEIGHT in pixels, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--bot") {
      if (!value(v)) return std::nullopt;
      if (!ParseBotPlan(v)) {
        error = "--bot needs perfect, miss or mixed:P with P from 0 to 1, not \"" + v + "\"";
        return std::nullopt;
      }
      o.bot = v;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      uint64_t seed = 0;
      if (!ParseInt(v, seed)) {
        error = "--seed needs a whole number, not \"" + v + "\"";
        return std::nullopt;
      }
      o.seed = seed;
    } else if (a == "--stages") {
      if (!value(v)) return std::nullopt;
      if (!ParseInt(v, o.stages) || o.stages < 1) {
        error = "--stages needs a count of 1 or more, not \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--screenshot-at") {
      if (!value(v)) return std::nullopt;
      std::stringstream ss(v);
      std::string part;
      while (std::getline(ss, part, ',')) {
        double t = 0;
        if (!ParseDouble(part, t) || t < 0) {
          error = "--screenshot-at needs game times in seconds, not \"" + part + "\"";
          return std::nullopt;
        }
        o.screenshotAt.push_back(t);
      }
    } else if (a == "--screenshot-dir") {
      if (!value(v)) return std::nullopt;
      o.screenshotDir = v;
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  if (!o.screenshotAt.empty() && o.screenshotDir.empty()) {
    error = "--screenshot-at needs --screenshot-dir";
    return std::nullopt;
  }
  return o;
}

}  // namespace longshot
