#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/window_runner.h"
#include "gameplay/game_behaviour.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

using namespace sniper;

namespace {

namespace fs = std::filesystem;
using engine::Color32;

// A decoded screenshot, read with the top row first.
struct Frame {
  std::shared_ptr<engine::Texture2D> texture;
  Color32 At(int x, int yFromTop) const {
    return texture->GetPixel32(x, texture->GetHeight() - 1 - yFromTop);
  }
  // Pixels of the box [x0, x1) × [y0, y1) (top-down) that pass `test`.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(Color32)>& test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (test(At(x, y))) ++n;
    return n;
  }
};

Frame Load(const fs::path& file) {
  Frame f{std::make_shared<engine::Texture2D>()};
  EXPECT_TRUE(f.texture->LoadImage(engine::files::ReadAllBytes(file))) << file;
  return f;
}

bool Blue(Color32 c) {
  return c.b > c.r + 60 && c.b > c.g + 40;
}
bool Black(Color32 c) {
  return c.r < 20 && c.g < 20 && c.b < 20;
}
bool White(Color32 c) {
  return c.r > 220 && c.g > 220 && c.b > 220;
}
// The logo's ground: a dark blue-grey.
bool Dark(Color32 c) {
  return c.r > 15 && c.r < 45 && c.g < 45 && c.b < 55 && c.b >= c.r;
}
bool Yellow(Color32 c) {
  return c.r > 150 && c.g > 120 && c.b < 90;
}

// A fresh folder `name` + the process id for one window run of the perfect bot (seed 7) on
// SDL's offscreen driver, its data and screenshots in that folder.
longshot::Options BotWindowRun(const std::string& name, fs::path& dir) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  dir = fs::temp_directory_path() / (name + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  longshot::Options o;
  o.dataDir = dir / "data";
  o.bot = "perfect";
  o.seed = 7;
  o.screenshotDir = dir;
  return o;
}

// The program's window run from fresh game statics; `noWindow` when this machine has none.
int RunGame(const longshot::Options& o, bool& noWindow) {
  GameBehaviour::ResetStatics();
  engine::LogCapture log;
  const int status = longshot::RunWindow(o);
  GameBehaviour::ResetStatics();
  noWindow = status != 0 && log.Contains("no window");
  return status;
}

// The real game in a window on SDL's offscreen driver, played by the bot,
// captured under the start-up logo, at the stage start, while aiming, and after the kill.
TEST(PlayerFrames, TheWindowShowsTheStageTheScopeTheAlertAndTheSuccessView) {
  fs::path dir;
  longshot::Options o = BotWindowRun("longshot-frames-", dir);
  o.maxSeconds = 19;
  o.screenshotAt = {0.5, 2.3, 7, 15, 18};
  bool noWindow = false;
  const int status = RunGame(o, noWindow);
  if (noWindow) GTEST_SKIP() << "no window or GL context here";
  ASSERT_EQ(status, 0);

  // The start-up logo covers the game (its dark ground, the white crosshair and name);
  // the player, the bot too, waits for it to go.
  Frame logo = Load(dir / "frame-0.5.png");
  EXPECT_GT(logo.Count(0, 0, 540, 200, Dark), 100000) << "the logo's ground";
  EXPECT_GT(logo.Count(130, 550, 410, 610, White), 1000) << "the game's name";
  EXPECT_EQ(logo.Count(240, 440, 300, 540, Blue), 0) << "no target through the logo";

  // The tutorial's targets stand to both sides of the view, none straight ahead: the first
  // shot needs an aim.
  Frame start = Load(dir / "frame-2.3.png");
  EXPECT_EQ(start.Count(250, 440, 290, 540, Blue), 0) << "nothing in the middle";
  EXPECT_GT(start.Count(150, 440, 240, 540, Blue), 500) << "the shirts on the left";
  EXPECT_GT(start.Count(300, 440, 390, 540, Blue), 500) << "and on the right";
  EXPECT_EQ(start.Count(0, 900, 40, 960, Black), 0) << "no scope yet";
  // The gradient sky: deep blue at the top of the window, paler towards the horizon.
  const Color32 zenith = start.At(20, 10), horizon = start.At(20, 240);
  EXPECT_GT(zenith.b, zenith.r + 80) << "the top of the sky";
  EXPECT_GT(horizon.r, zenith.r + 25) << "paler above the wall";

  // Aiming: the scope masks the corners and the zoomed figure fills the middle, its head at
  // the crosshair and its shirt below.
  Frame aim = Load(dir / "frame-7.png");
  EXPECT_GT(aim.Count(0, 0, 40, 40, Black), 1400) << "the scope overlay";
  EXPECT_GT(aim.Count(200, 510, 290, 660, Blue), 10000) << "the zoomed view";

  // After the fourth kill the yellow alert; after the last (its bullet cam tapped away) the
  // "STAGE CLEAR" title high on the screen.
  Frame kill = Load(dir / "frame-15.png");
  EXPECT_GT(kill.Count(200, 230, 340, 300, Yellow), 50) << "the alert text";
  Frame after = Load(dir / "frame-18.png");
  EXPECT_GT(after.Count(100, 205, 440, 265, Yellow), 800) << "the success view's title";
  fs::remove_all(dir);
}

// In a landscape window the portrait game is letterboxed: black bars at the sides, the game's
// sky and interface in the middle, nothing stretched across the window.
TEST(PlayerFrames, ALandscapeWindowShowsTheGameBetweenBlackBars) {
  fs::path dir;
  longshot::Options o = BotWindowRun("longshot-letterbox-", dir);
  o.width = 1280;
  o.height = 720;
  o.maxSeconds = 2.5;
  o.screenshotAt = {2.3};
  bool noWindow = false;
  const int status = RunGame(o, noWindow);
  if (noWindow) GTEST_SKIP() << "no window or GL context here";
  ASSERT_EQ(status, 0);
  Frame frame = Load(dir / "frame-2.3.png");
  ASSERT_EQ(frame.texture->GetWidth(), 1280);
  ASSERT_EQ(frame.texture->GetHeight(), 720);
  EXPECT_EQ(frame.Count(0, 0, 437, 720, Black), 437 * 720) << "the left bar";
  EXPECT_EQ(frame.Count(842, 0, 1280, 720, Black), 438 * 720) << "the right bar";
  const Color32 zenith = frame.At(460, 10);
  EXPECT_GT(zenith.b, zenith.r + 80) << "the sky at the top of the game";
  // The tutorial's shirts to both sides of the middle: 405 x 720 is 3/4 of 540 x 960.
  EXPECT_GT(frame.Count(437 + 112, 330, 437 + 180, 405, Blue), 300) << "the shirts on the left";
  EXPECT_GT(frame.Count(437 + 225, 330, 437 + 292, 405, Blue), 300) << "and on the right";
  fs::remove_all(dir);
}

// F1 in the game's window writes the window to the first free "screenshot" file of the data
// folder. The key comes as a person's would, through SDL's event queue, from a timer that
// presses and lets go of it every few hundredths of a second until the file is there.
TEST(PlayerFrames, F1WritesTheWindowToAScreenshotFile) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) GTEST_SKIP() << "no SDL timer: " << SDL_GetError();
  fs::path dir = fs::temp_directory_path() / ("longshot-f1-" + std::to_string(getpid()));
  fs::remove_all(dir);
  longshot::Options o;
  o.dataDir = dir;
  o.bot = "perfect";
  o.seed = 7;
  o.maxSeconds = 2;
  o.width = 360;
  o.height = 640;
  const fs::path first = dir / "screenshot0.png";
  auto press = [](Uint32 interval, void* written) -> Uint32 {
    if (fs::exists(*static_cast<const fs::path*>(written))) return 0;  // once is enough
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = SDLK_F1;
      e.key.keysym.scancode = SDL_SCANCODE_F1;
      SDL_PushEvent(&e);  // refused until the window's events are up
    }
    return interval;
  };
  SDL_TimerID timer = SDL_AddTimer(30, press, const_cast<fs::path*>(&first));
  bool noWindow = false;
  const int status = RunGame(o, noWindow);
  SDL_RemoveTimer(timer);
  SDL_QuitSubSystem(SDL_INIT_TIMER);
  if (noWindow) GTEST_SKIP() << "no window or GL context here";
  ASSERT_EQ(status, 0);

  Frame shot = Load(first);
  EXPECT_EQ(shot.texture->GetWidth(), 360);
  EXPECT_EQ(shot.texture->GetHeight(), 640);
  EXPECT_GT(shot.Count(0, 0, 360, 640, [](Color32 c) { return c.r + c.g + c.b > 60; }), 10000)
      << "the game's picture, not an empty frame";
  fs::remove_all(dir);
}

}  // namespace
