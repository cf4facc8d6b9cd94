// Choosing the template game on the command line, and what its bot accepts.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/headless.h"
#include "app/options.h"
#include "app/template_bot.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/scene.h"

namespace longshot {
namespace {

// The game's name is optional but strict: without it the game is sniper, and a missing, unknown,
// empty or differently capitalised name is refused.
TEST(TemplateGameOptions, GameIsSniperUnlessTemplateIsAsked) {
  std::string error;
  auto plain = ParseOptions({"--headless"}, error);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ(plain->game, "sniper");
  auto chosen = ParseOptions({"--game", "template"}, error);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(chosen->game, "template");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--game"}, {"--game", "chess"}, {"--game", "Template"}, {"--game", ""}}) {
    // Fresh for each case, so a message left by an earlier refusal cannot pass for this one's.
    std::string why;
    EXPECT_FALSE(ParseOptions(args, why)) << (args.size() > 1 ? args[1] : "no value");
    EXPECT_FALSE(why.empty());
  }
}

TEST(TemplateGameOptions, TheTemplateGameStartsOnItsOwnContentAndItsBotPlaysPerfectOnly) {
  engine::LogCapture log;
  Options o;
  o.headless = true;
  o.game = "template";
  o.dataDir = std::filesystem::temp_directory_path() / "longshot_template_options_test";
  // Clears what an earlier run may have left, so the game starts without stored data.
  std::filesystem::remove_all(o.dataDir);
  for (const char* refused : {"miss", "mixed:0.5"}) {
    o.bot = refused;
    // Starts at 0 so that the 2 can only have come from StartGame; the accepted start below begins
    // at -1 for the same reason.
    int status = 0;
    // A refused bot yields no session, so there is nothing to end here; only the accepted start is
    // paired with EndGame.
    EXPECT_EQ(StartGame(o, std::make_shared<engine::ManualClock>(1.0 / 60), status), nullptr);
    EXPECT_EQ(status, 2) << refused;
  }
  o.bot = "perfect";
  int status = -1;
  auto session = StartGame(o, std::make_shared<engine::ManualClock>(1.0 / 60), status);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(status, 0);
  // The session holds its bot through a general type; the cast shows that the template game
  // brought its own kind.
  ASSERT_NE(dynamic_cast<TemplateBot*>(session->bot), nullptr);
  EXPECT_TRUE(session->bot->IsConfigured());
  EXPECT_EQ(session->runtime->ContentDir().filename(), "template");
  EXPECT_EQ(session->runtime->Scenes().BuildCount(), 1);
  EndGame(*session);
}

}  // namespace
}  // namespace longshot
