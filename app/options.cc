/*
 * Turns the command line into Options and writes the usage text, both from the one table kOptions,
 * so an entry added there is parsed and listed alike. ParseOptions finds the entry for each
 * argument, takes the next argument as its value if the entry names one, and calls the entry's
 * setter, which stores the value or fills the error. Checks that involve several options wait
 * until all arguments are read: the bot's strategy against the chosen game, the screenshot folder,
 * and last the notes on options without effect.
 */
#include "app/options.h"

#include "app/bot.h"
#include "app/games.h"
#include "app/input_script.h"
#include "platform/core/float_chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

namespace longshot {
namespace {

// Writes `out` only on success, so a refused text leaves the caller's value as it was. The end of
// the parse must be the end of the text: "12x" stops at the x and is refused.
template <class T>
bool ParseEntire(std::string_view text, T& out) {
  T value{};
  auto [end, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // A NaN would slip through a setter's range check, since NaN < 0 is false, and an infinity would
  // pass as a very large time.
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
  // The rest after the last separator, or the whole text when there is none. The result therefore
  // has at least one part: "" gives one empty part, which SetScreenshotAt refuses as a number.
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
  // The names come as typed and without repeats, so an option given twice gets one line.
  // --dump-settings is tested before --list-types, the order in which main acts on them.
  for (const auto& name : given) {
    if (o.dumpSettings) {
      if (name != "--dump-settings" && name != "--data-dir")
        unused.push_back(name + " has no effect with --dump-settings");
    } else if (o.listTypes) {
      if (name != "--list-types" && name != "--game" && name != "--content-dir")
        unused.push_back(name + " has no effect with --list-types");
    } else if (o.headless && (name == "--screenshot-at" || name == "--screenshot-dir")) {
      unused.push_back(name + " has no effect with --headless: there is no window to capture");
    } else if (name == "--screenshot-dir" && o.screenshotAt.empty()) {
      unused.push_back("--screenshot-dir has no effect without --screenshot-at");
    }
  }
  return unused;
}

// The parser's answer to a bad command line, with `error` saying why.
std::optional<Options> NoOptions(std::string& error, std::string why) {
  error = std::move(why);
  return std::nullopt;
}

// The columns a text takes on a terminal: UTF-8 continuation bytes take none.
size_t Columns(std::string_view text) {
  // The top two bits of a continuation byte are 10. "T[,T…]" has 8 bytes but 6 columns, as the
  // ellipsis is three bytes long; counting bytes would shift the help text beside it.
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Fills `error` with "WHY, not "GIVEN"" and answers false, for a setter to return.
bool Refused(std::string& error, std::string_view why, std::string_view given) {
  error = std::string(why) + ", not \"" + std::string(given) + "\"";
  return false;
}

bool SetSize(Options& o, const std::string& v, std::string& error) {
  size_t x = v.find('x');
  // "540x960" is cut at the first x into 540 and 960; in "540x960x2" the second half is "960x2",
  // which is no number. The width may already be stored when the height fails, but ParseOptions
  // then gives no options at all.
  if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) ||
      !ParseNumber(v.substr(x + 1), o.height) || o.width <= 0 || o.height <= 0)
    return Refused(error, "--size needs WIDTHxHEIGHT in pixels", v);
  return true;
}

bool SetScreenshotAt(Options& o, const std::string& v, std::string& error) {
  for (const auto& part : Split(v, ',')) {
    double t = 0;
    if (!ParseNumber(part, t) || t < 0)
      return Refused(error, "--screenshot-at needs game times in seconds", part);
    // Times are appended in the order given and not sorted, and a second --screenshot-at adds to
    // the first.
    o.screenshotAt.push_back(t);
  }
  return true;
}

bool SetDataServer(Options& o, const std::string& v, std::string& error) {
  if (!IsWebRoot(v)) return Refused(error, "--data-server needs an http:// or https:// address", v);
  o.dataServer = v;
  while (o.dataServer.ends_with("/")) o.dataServer.pop_back();
  return true;
}

// In the order the usage text lists them.
const CommandLineOption kOptions[] = {
    {"--game", "", "NAME", "the game to run (the games are listed below)",
     [](Options& o, const std::string& v, std::string& error) {
       if (FindGame(v) == nullptr) return Refused(error, "--game needs " + GameNames(), v);
       o.game = v;
       return true;
     }},
    {"--headless", "", "", "no window and no audio device; a fixed 60 frames per second",
     [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
    {"--size", "", "WxH", "window (or headless screen) size in pixels (default 540x960)", SetSize},
    {"--data-dir", "", "DIR", "where settings.sqlite3, the cache folder and analytics.jsonl live",
     [](Options& o, const std::string& v, std::string& error) {
       if (v.empty()) {
         error = "--data-dir needs a folder";
         return false;
       }
       o.dataDir = v;
       return true;
     }},
    {"--max-seconds", "", "S", "quit after S seconds of game time",
     [](Options& o, const std::string& v, std::string& error) {
       // Zero is accepted. A negative number is refused because it stands for "no limit" in
       // Options, which is had by leaving the option out.
       return (ParseNumber(v, o.maxSeconds) && o.maxSeconds >= 0) ||
              Refused(error, "--max-seconds needs a number of seconds", v);
     }},
    {"--content-dir", "", "DIR",
     "the content root, which holds every game's content (default:\nthe one installed or built "
     "beside the program)",
     [](Options& o, const std::string& v, std::string& error) {
       if (v.empty()) return Refused(error, "--content-dir needs a folder", v);
       o.contentDir = v;
       return true;
     }},
    {"--dump-settings", "", "", "print every stored setting as key<TAB>type<TAB>value and exit",
     [](Options& o, const std::string&, std::string&) { return o.dumpSettings = true; }},
    {"--list-types", "", "",
     "print every component type the game's content may name, with\nits fields, their types "
     "and defaults (Markdown), and exit",
     [](Options& o, const std::string&, std::string&) { return o.listTypes = true; }},
    {"--bot", "", "STRATEGY",
     "the game's bot drives the real input path: perfect, miss\nor mixed:P in the sniper game; "
     "perfect in the others",
     // The chosen game's bot reads its strategy once every option is read.
     [](Options& o, const std::string& v, std::string& error) {
       if (v.empty()) return Refused(error, "--bot needs a strategy", v);
       o.bot = v;
       return true;
     }},
    {"--seed", "", "N", "seed of the shared random generator and of the bot",
     [](Options& o, const std::string& v, std::string& error) {
       // Read into a local first, so that `seed` is set only by a good number and an absent seed
       // stays distinct from a seed of 0.
       uint64_t seed = 0;
       if (!ParseNumber(v, seed)) return Refused(error, "--seed needs a whole number", v);
       o.seed = seed;
       return true;
     }},
    {"--stages", "", "N",
     "quit after N completed stages (the tutorial counts as one;\nin the template game, N won "
     "levels)",
     [](Options& o, const std::string& v, std::string& error) {
       return (ParseNumber(v, o.stages) && o.stages >= 1) ||
              Refused(error, "--stages needs a count of 1 or more", v);
     }},
    {"--screenshot-at", "", "T[,T…]", "write the window to DIR/frame-T.png at those game times",
     SetScreenshotAt},
    {"--screenshot-dir", "", "DIR", "folder for --screenshot-at",
     [](Options& o, const std::string& v, std::string&) {
       // An empty folder passes here; ParseOptions refuses it after the loop if --screenshot-at
       // was given.
       o.screenshotDir = v;
       return true;
     }},
    {"--data-server", "", "URL",
     "the publisher's data server (http or https root) for this run:\nthe cross-promotion list "
     "and videos come from URL/controller",
     SetDataServer},
    {"--script", "", "T=A[,T=A…]",
     "T seconds after the start (the player's clock, which a paused\ngame does not hold) press "
     "the back key (A = back) or tap the\nshown button named A with the mouse, as a player would",
     [](Options& o, const std::string& v, std::string& error) {
       // Parsed here only to refuse a bad script early; the steps are dropped and the text is what
       // Options carries.
       if (!ParseInputScript(v, error)) return false;
       o.script = v;
       return true;
     }},
    {"--help", "-h", "", "print this text and exit",
     [](Options& o, const std::string&, std::string&) { return o.help = true; }},
};

// The emptiness test on the alias matters: without it an empty argument would match the first
// option that has no alias.
const CommandLineOption* FindOption(std::string_view name) {
  for (const auto& option : kOptions)
    if (name == option.name || (!option.alias.empty() && name == option.alias)) return &option;
  return nullptr;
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

std::span<const CommandLineOption> CommandLineOptions() {
  return kOptions;
}

std::string Usage() {
  // Help texts start in this column, or two spaces after an option too long for it.
  constexpr size_t kHelpColumn = 26;
  std::string text = "usage: longshot [options]\n";
  for (const auto& option : kOptions) {
    std::string head = "  " + std::string(option.name);
    if (!option.alias.empty()) head += ", " + std::string(option.alias);
    if (!option.argument.empty()) head += " " + std::string(option.argument);
    size_t used = Columns(head);
    // Pads to the help column with at least two spaces. "  --seed N" takes 10 columns and gets 16
    // spaces; "  --screenshot-at T[,T…]" takes 24 and gets 2, the longest head that still fits.
    text += head + std::string(used + 2 <= kHelpColumn ? kHelpColumn - used : 2, ' ');
    // A line break in a help text is followed by the column's full indent, so the next line starts
    // under the first.
    for (char c : option.help)
      text += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    text += "\n";
  }
  text += "games (--game NAME):\n";
  for (const kit::GameEntry* game : Games()) {
    std::string head = "  " + game->name;
    text += head +
            std::string(head.size() + 2 <= kHelpColumn ? kHelpColumn - head.size() : 2, ' ') +
            game->description + "\n";
  }
  return text;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  // The first entry of Games() is the default and replaces the initial value in Options; the list
  // must not be empty.
  o.game = Games().front()->name;
  std::vector<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only option names get here, since a value is consumed below. An unknown name is recorded
    // too, but the parse then fails and the list is lost.
    if (a.starts_with("-") && std::find(given.begin(), given.end(), a) == given.end())
      given.push_back(a);
    const CommandLineOption* option = FindOption(a);
    if (!option) return NoOptions(error, "unknown option \"" + a + "\"");
    std::string value;
    if (!option->argument.empty()) {
      if (i + 1 >= args.size()) return NoOptions(error, a + " needs a value");
      // The next argument is taken whatever it looks like: in "--size --headless" the size is
      // "--headless", which its setter refuses.
      value = args[++i];
    }
    if (!option->set(o, value, error)) return std::nullopt;
  }
  // Checked after the loop so that --bot may stand before or after --game. A game without a
  // checkBot function lets any strategy pass at this point.
  if (const kit::GameEntry* game = FindGame(o.game); game != nullptr && !o.bot.empty() &&
                                                     game->checkBot != nullptr &&
                                                     !game->checkBot(o.bot, error))
    return std::nullopt;
  if (!o.screenshotAt.empty() && o.screenshotDir.empty())
    return NoOptions(error, "--screenshot-at needs --screenshot-dir");
  o.unused = UnusedOptions(o, given);
  return o;
}

}  // namespace longshot
