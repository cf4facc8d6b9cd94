// The command line of the longshot program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace longshot {

struct Options {
  bool headless = false;
  std::string game = "sniper";    // the --game NAME of a game in games/games.txt
  std::filesystem::path dataDir;  // empty: the user's data folder
  // The content folder; empty: the one beside the program (platform/core/program_files.h).
  std::filesystem::path contentDir;
  double maxSeconds = -1;  // game time; negative: no limit
  bool dumpSettings = false;
  bool listTypes = false;
  int width = 540;
  int height = 960;
  std::string bot;
  std::optional<uint64_t> seed;
  int stages = -1;
  std::vector<double> screenshotAt;
  std::filesystem::path screenshotDir;
  // Scripted presses, "T=ACTION,…" (see app/input_script.h); empty: none.
  std::string script;
  // The publisher's data server for this run (an http or https root); empty: the one
  // the publisher's settings name.
  std::string dataServer;
  bool help = false;
  // One line for each given option that does nothing in this run ("--screenshot-at has no
  // effect with --headless: …"), for standard error.
  std::vector<std::string> unused;
};

// One option of the command line, as parsed and as the usage text lists it.
struct CommandLineOption {
  std::string_view name;      // "--size"
  std::string_view alias;     // another spelling ("-h"); empty: none
  std::string_view argument;  // the value's name in the usage text ("WxH"); empty: a switch
  std::string_view help;      // '\n' starts another line of it
  // Takes the value into the options; false with `error` filled when the value is bad.
  bool (*set)(Options& options, const std::string& value, std::string& error);
};

// Every option, in the order the usage text lists them.
std::span<const CommandLineOption> CommandLineOptions();

// Parses argv; on a bad option answers nothing and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

// The one reading of a number on the command line: the whole text, with no spaces and no '+';
// false for anything else, and for a fraction that is not finite.
bool ParseNumber(std::string_view text, int& out);
bool ParseNumber(std::string_view text, uint64_t& out);
bool ParseNumber(std::string_view text, double& out);

}  // namespace longshot
