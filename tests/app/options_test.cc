#include <gtest/gtest.h>

#include "app/options.h"

namespace longshot {
namespace {

TEST(Options, ParsesEveryOptionAndRefusesBadOnes) {
  std::string error;
  auto o = ParseOptions({"--headless", "--size", "320x480", "--data-dir", "/tmp/x", "--max-seconds",
                         "2.5", "--bot", "mixed:0.25", "--seed", "7", "--stages", "3",
                         "--screenshot-at", "1,2.5", "--screenshot-dir", "shots"},
                        error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->width, 320);
  EXPECT_EQ(o->height, 480);
  EXPECT_EQ(o->dataDir, "/tmp/x");
  EXPECT_DOUBLE_EQ(o->maxSeconds, 2.5);
  EXPECT_EQ(o->bot, "mixed:0.25");
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->stages, 3);
  EXPECT_EQ(o->screenshotAt, (std::vector<double>{1, 2.5}));

  const std::vector<std::vector<std::string>> bad = {
      {"--size", "320"},       {"--size", "0x10"},      {"--max-seconds", "soon"},
      {"--max-seconds"},       {"--bot", "lucky"},      {"--bot", "mixed:1.5"},
      {"--seed", "-1"},        {"--stages", "0"},       {"--screenshot-at", "1"},
      {"--frobnicate"},        {"--data-dir", ""},
  };
  for (const auto& args : bad) {
    std::string why;
    EXPECT_FALSE(ParseOptions(args, why)) << args[0];
    EXPECT_FALSE(why.empty()) << args[0];
  }
}

}  // namespace
}  // namespace longshot
