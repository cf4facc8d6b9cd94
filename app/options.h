// The command line of the longshot program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace longshot {

struct Options {
  bool headless = false;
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
  bool help = false;
};

// Parses argv; on a bad option answers nothing and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

}  // namespace longshot
