// The command line of the longshot program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace longshot {

struct Options {
  bool headless = false;
  std::string game = "sniper";    // the --game NAME of a game in games/games.txt
  std::filesystem::path dataDir;  // empty: the user's data folder
  double maxSeconds = -1;         // game time; negative: no limit
  bool dumpSettings = false;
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

// Parses argv; on a bad option answers nothing and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

// The one reading of a number on the command line: the whole text, with no spaces and no '+';
// false for anything else, and for a fraction that is not finite.
bool ParseNumber(std::string_view text, int& out);
bool ParseNumber(std::string_view text, uint64_t& out);
bool ParseNumber(std::string_view text, double& out);

}  // namespace longshot
