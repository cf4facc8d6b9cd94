/*
 * Checks the command line from both ends: parsing alone, where a result or an error text comes
 * back, and whole headless sessions, where the parsed folders take effect. Refusals are tables of
 * arguments, each tried with a fresh error string so that a message from an earlier case cannot
 * satisfy a later one. The session tests work in a temporary folder named after the process id,
 * which keeps parallel runs apart. A session that started is ended before the next one begins.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/headless.h"
#include "app/input_script.h"
#include "app/options.h"
#include "platform/core/entity.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/program_files.h"
#include "platform/core/runtime.h"
#include "platform/video/video_player.h"

namespace longshot {
namespace {

// One long command line shows that the options can be combined, then each entry of the table is
// parsed by itself and has to fail with some message.
TEST(Options, ParsesEveryOptionAndRefusesBadOnes) {
  std::string error;
  auto o = ParseOptions({"--headless",
                         "--size",
                         "320x480",
                         "--data-dir",
                         "/tmp/x",
                         "--max-seconds",
                         "2.5",
                         "--bot",
                         "mixed:0.25",
                         "--seed",
                         "7",
                         "--stages",
                         "3",
                         "--screenshot-at",
                         "1,2.5",
                         "--screenshot-dir",
                         "shots",
                         "--data-server",
                         "http://127.0.0.1:8080/",
                         "--content-dir",
                         "/opt/game"},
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
  // The slash at the end of the given address is dropped.
  EXPECT_EQ(o->dataServer, "http://127.0.0.1:8080");
  EXPECT_EQ(o->contentDir, "/opt/game");

  // Each entry breaks one rule: a size without a height or with a zero width, a word for a number,
  // a value left out, an unknown bot, a share above 1, a negative seed, no stages at all,
  // screenshot times without a folder, an unknown option, an empty folder name, then a server
  // address with the wrong scheme, no host or a space in it.
  const std::vector<std::vector<std::string>> bad = {
      {"--size", "320"},
      {"--size", "0x10"},
      {"--max-seconds", "soon"},
      {"--max-seconds"},
      {"--bot", "lucky"},
      {"--bot", "mixed:1.5"},
      {"--seed", "-1"},
      {"--stages", "0"},
      {"--screenshot-at", "1"},
      {"--frobnicate"},
      {"--data-dir", ""},
      {"--content-dir", ""},
      {"--data-server", "file:///etc"},
      {"--data-server", "https://"},
      {"--data-server", "http://a b"},
  };
  for (const auto& args : bad) {
    std::string why;
    EXPECT_FALSE(ParseOptions(args, why)) << args[0];
    EXPECT_FALSE(why.empty()) << args[0];
  }
}

// A script is read whole when the program starts, so a typo fails at once rather
// than as a step that never happens.
TEST(Options, ScriptStepsAreTimedActionsThatDoNotGoBackInTime) {
  std::string error;
  // Two steps may share a time, here 3, and both are kept in the order written; only a step
  // earlier than the one before it is refused.
  auto steps = ParseInputScript("3=back,3=back,4.5=OK", error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 3u);
  EXPECT_DOUBLE_EQ((*steps)[2].time, 4.5);
  EXPECT_EQ((*steps)[0].action, "back");
  EXPECT_EQ((*steps)[2].action, "OK");
  auto o = ParseOptions({"--headless", "--script", "3=back,4=No"}, error);
  ASSERT_TRUE(o) << error;
  // The options carry the script as its text, though a bad one is already refused while they are
  // parsed.
  EXPECT_EQ(o->script, "3=back,4=No");

  // Among these are an empty script, a step without a time or an action, a negative or infinite
  // time, a comma with nothing after it, a step that goes back from 4 to 3, and a space before the
  // equals sign.
  for (const std::string bad : {"", "back", "3=", "=back", "-1=back", "x=back", "3=back,",
                                "4=OK,3=back", "3 =back", "inf=back"}) {
    std::string why;
    EXPECT_FALSE(ParseInputScript(bad, why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
    EXPECT_FALSE(ParseOptions({"--script", bad}, why)) << bad;
  }
}

TEST(Options, EveryNumberIsReadTheSameWay) {
  // Spaces, a '+' or anything after the number are refused for every option alike.
  const std::vector<std::vector<std::string>> bad = {
      {"--max-seconds", " 1"},   {"--max-seconds", "1 "},  {"--max-seconds", "+1"},
      {"--max-seconds", "inf"},  {"--max-seconds", "nan"}, {"--size", " 540x960"},
      {"--size", "540x 960"},    {"--seed", " 7"},         {"--stages", "3 "},
      {"--bot", "mixed: 0.5"},   {"--bot", "mixed:0.5 "},  {"--screenshot-at", "1, 2"},
      {"--screenshot-at", "1,"}, {"--screenshot-at", ""},
  };
  for (auto args : bad) {
    // Screenshot times need a folder, so one is added to every case; otherwise those entries would
    // fail for the missing folder and not for their number. It goes at the end because the
    // messages below use the first two arguments, and args is a copy, so the table stays as it is.
    args.insert(args.end(), {"--screenshot-dir", "shots"});
    std::string why;
    EXPECT_FALSE(ParseOptions(args, why)) << args[0] << " \"" << args[1] << "\"";
    // The message has to name the option at fault, not just say that a number is bad.
    EXPECT_NE(why.find(args[0]), std::string::npos) << why;
  }
  std::string error;
  // Being strict about stray characters does not rule out other ways to write a number: an
  // exponent (1e1 is 10), no digit before the point, and leading zeros are accepted.
  auto o = ParseOptions({"--max-seconds", "1e1", "--bot", "mixed:.5", "--seed", "007"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_DOUBLE_EQ(o->maxSeconds, 10);
  EXPECT_EQ(o->bot, "mixed:.5");
  EXPECT_EQ(o->seed, 7u);
}

// Such an option is a note and not an error: parsing succeeds and the notes are compared whole, in
// order.
TEST(Options, OptionsThatHaveNoEffectAreNamed) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> unused;
  };
  // With --headless the screenshot options are both named, and for that reason only. A seed given
  // twice is named once, and a seed beside a bot is in use, so it is not named. Asking for --help
  // silences the notes altogether, while --dump-settings still uses the data folder and
  // --list-types still uses the game and the content folder.
  const std::vector<Case> cases = {
      {{"--headless", "--screenshot-at", "1", "--screenshot-dir", "shots"},
       {"--screenshot-at has no effect with --headless: there is no window to capture",
        "--screenshot-dir has no effect with --headless: there is no window to capture"}},
      {{"--screenshot-dir", "shots"}, {"--screenshot-dir has no effect without --screenshot-at"}},
      {{"--dump-settings", "--data-dir", "d", "--headless", "--seed", "1", "--seed", "2"},
       {"--headless has no effect with --dump-settings",
        "--seed has no effect with --dump-settings"}},
      {{"--screenshot-at", "1", "--screenshot-dir", "shots", "--bot", "perfect", "--seed", "3"},
       {}},
      {{"--help", "--headless", "--screenshot-dir", "shots"}, {}},
      {{"--list-types", "--game", "template", "--content-dir", "c", "--headless"},
       {"--headless has no effect with --list-types"}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto o = ParseOptions(c.args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->unused, c.unused) << c.args[0];
  }
}

TEST(Options, ARelativeDataDirIsMadeAbsoluteOnceAtStart) {
  namespace fs = std::filesystem;
  engine::LogCapture log;
  const fs::path work =
      fs::temp_directory_path() / ("longshot-relative-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  // The working folder belongs to the whole process, so it is remembered here and put back before
  // the temporary one is deleted.
  const fs::path before = fs::current_path();
  fs::current_path(work);
  // The last two check that the path is tidied too: "./more/../data2" loses its detour, though no
  // folder "more" was made, and "data3/" loses its slash, without which it would compare unequal
  // to "data3".
  const std::pair<const char*, const char*> cases[] = {
      {"data", "data"}, {"./more/../data2", "data2"}, {"data3/", "data3"}};
  for (const auto& [relative, folder] : cases) {
    SCOPED_TRACE(relative);
    Options o;
    o.headless = true;
    o.dataDir = relative;
    int status = -1;
    auto session = StartGame(o, std::make_shared<engine::ManualClock>(1.0 / 60), status);
    ASSERT_NE(session, nullptr);
    const fs::path dir = engine::Folders::DataDir();
    EXPECT_TRUE(dir.is_absolute()) << dir;
    EXPECT_EQ(dir, work / folder);
    // A cached clip's path is one the video player opens.
    const std::string clip = engine::Folders::TemporaryCachePath() + "/clip.mp4";
    EXPECT_EQ(clip.front(), '/');
    engine::Entity* e = engine::Entity::Create("Video");
    auto* player = e->AddComponent<engine::VideoPlayer>();
    player->SetSource(clip);
    // Only the complaint about a relative path is ruled out. The test writes no clip there, so
    // another error, such as a missing file, is allowed.
    EXPECT_EQ(player->ErrorText().find("not an absolute path"), std::string::npos)
        << player->ErrorText();
    EndGame(*session);
  }
  fs::current_path(before);
  fs::remove_all(work);
}

// The content root is the one beside the program unless --content-dir names another; each
// game's content is its folder in the root.
TEST(Options, TheContentIsFoundBesideTheProgramOrInTheGivenRoot) {
  namespace fs = std::filesystem;
  engine::LogCapture log;
  EXPECT_EQ(engine::DefaultContentDir(), engine::ProgramFolder() / "content");
  const fs::path work = fs::temp_directory_path() / ("longshot-root-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "data");
  // A link gives a second root with the real content in it and nothing copied.
  fs::create_directory_symlink(fs::canonical(engine::DefaultContentDir()), work / "elsewhere");
  // The sniper game's content is the root itself, the template's a folder inside it. An empty root
  // stands for the default one. The expected paths keep the link's own name, so the root must be
  // used as given and not resolved to its target.
  const std::tuple<std::string, fs::path, fs::path> cases[] = {
      {"sniper", "", engine::DefaultContentDir()},
      {"template", "", engine::DefaultContentDir() / "template"},
      {"sniper", work / "elsewhere", work / "elsewhere"},
      {"template", work / "elsewhere", work / "elsewhere" / "template"},
  };
  for (const auto& [game, root, expected] : cases) {
    SCOPED_TRACE(game + " in " + root.string());
    Options o;
    o.headless = true;
    o.game = game;
    o.contentDir = root;
    o.dataDir = work / "data";
    int status = -1;
    auto session = StartGame(o, std::make_shared<engine::ManualClock>(1.0 / 60), status);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->runtime->ContentDir(), expected);
    EndGame(*session);
  }
  Options o;
  o.contentDir = work / "nothing";
  o.dataDir = work / "data";
  int status = -1;
  // A root that does not exist gives no session and a status other than zero.
  EXPECT_EQ(StartGame(o, std::make_shared<engine::ManualClock>(1.0 / 60), status), nullptr);
  EXPECT_NE(status, 0);
  // This removes the link itself and does not follow it, so the real content stays.
  fs::remove_all(work);
}

// The usage text and the parser read one table, so an option cannot be parsed and
// missing from --help, or listed and refused.
TEST(Options, TheUsageTextListsEveryOptionAndAMissingValueNamesIt) {
  const std::string usage = Usage();
  // An entry is looked for as two spaces, the name, then a comma and the alias if it has one, then
  // a space and the argument if it takes one. An option with the alias -h and no argument has to
  // appear as its name followed by ", -h".
  for (const auto& option : CommandLineOptions()) {
    const std::string name(option.name);
    EXPECT_NE(
        usage.find("  " + name + (option.alias.empty() ? "" : ", " + std::string(option.alias)) +
                   (option.argument.empty() ? "" : " " + std::string(option.argument))),
        std::string::npos)
        << name;
    // The alias is tried like the name. Given alone, a switch must parse, while an option that
    // takes a value must fail with the spelling that was typed, not always the long name.
    for (const std::string& spelling : {name, std::string(option.alias)}) {
      if (spelling.empty()) continue;
      std::string error;
      auto o = ParseOptions({spelling}, error);
      if (option.argument.empty()) {
        EXPECT_TRUE(o) << spelling << ": " << error;
      } else {
        EXPECT_FALSE(o) << spelling;
        EXPECT_EQ(error, spelling + " needs a value");
      }
    }
  }
  std::string error;
  auto o = ParseOptions({"-h"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->help);
}

}  // namespace
}  // namespace longshot
