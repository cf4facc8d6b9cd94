#include "app/window_runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "app/headless.h"
#include "gameplay/take_screenshot.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/gles/gl_render_phase.h"
#include "platform/gles/gl_renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/ttf_text_rasteriser.h"

namespace longshot {
namespace {

// The pace without a target frame rate.
constexpr int kDefaultFrameRate = 60;

// Clears the capture hook however the run ends: it points into this run.
struct CaptureHookGuard {
  ~CaptureHookGuard() { sniper::TakeScreenshot::SetCapture(nullptr); }
};

bool Capture(engine::GlRenderer& renderer, const engine::SdlWindow& window,
             const std::filesystem::path& file) {
  std::vector<uint8_t> rgba;
  const int w = window.DrawableWidth(), h = window.DrawableHeight();
  if (!renderer.ReadPixels(w, h, rgba)) {
    engine::Log::Error("longshot: cannot read the window for " + file.string());
    return false;
  }
  return engine::WritePng(file, w, h, rgba);
}

const char* ControlsOf(const std::string& game) {
  if (game == "template")
    return "longshot: controls: drag anywhere to lean the joystick the way to roll";
  return "longshot: controls: press the mouse button to raise the scope, drag to aim, release to "
         "fire; Escape is the back key (it closes a dialog or the settings; on a stage it asks "
         "whether to quit); F1 saves a screenshot in the data folder";
}

}  // namespace

std::string ScreenshotName(double time) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, time);
  return "frame-" + std::string(text, ec == std::errc() ? end : text) + ".png";
}

int RunWindow(const Options& options) {
  std::vector<double> shotTimes = options.screenshotAt;
  std::sort(shotTimes.begin(), shotTimes.end());
  if (!shotTimes.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.screenshotDir, ec);
    if (ec) {
      std::cerr << "longshot: cannot create the screenshot folder " << options.screenshotDir << ": "
                << ec.message() << "\n";
      return 1;
    }
  }

  std::string error;
  auto game = ChooseGame(options, error);
  if (!game) {
    std::cerr << "longshot: " << error << "\n";
    return 2;
  }
  engine::SdlWindow window;
  engine::WindowSettings ws;
  ws.width = options.width;
  ws.height = options.height;
  ws.title = game->identity.product;
  ws.icon = game->identity.icon;
  if (!window.Open(ws)) {
    std::cerr << "longshot: no window (see the log above); run it with --headless\n";
    return 1;
  }
  // Bot, script and screenshot runs are watched, not played: they go on without focus, and
  // their game time moves one frame at a time, so a seed gives the same frames
  // however fast this machine draws.
  const bool automated = !options.bot.empty() || !shotTimes.empty() || !options.script.empty();
  std::shared_ptr<engine::ManualClock> frameClock;
  std::shared_ptr<engine::Clock> clock;
  if (automated)
    clock = frameClock = std::make_shared<engine::ManualClock>(1.0 / kDefaultFrameRate);
  else
    clock = std::make_shared<engine::SteadyClock>();
  int status = 0;
  auto session = StartGame(options, clock, status);
  if (!session) return status;
  engine::Log::Info(ControlsOf(options.game));
  engine::Runtime& runtime = *session->runtime;
  window.Attach(runtime);
  engine::GlRenderer renderer(runtime, engine::MakeTtfTextRasteriser());
  if (!renderer.Init()) {
    std::cerr << "longshot: the renderer did not start (see the log above)\n";
    return 1;
  }
  engine::SdlAudio audio;
  audio.Open();

  // F1 asks during the frame; the file is written once the frame is drawn.
  std::vector<std::filesystem::path> captures;
  CaptureHookGuard guard;
  sniper::TakeScreenshot::SetCapture([&captures](const std::filesystem::path& file) {
    captures.push_back(file);
    return true;
  });

  // The frame is drawn in its Render phase, inside Step(); its screenshots are
  // taken right after, before the end-of-frame tasks change anything.
  size_t nextShot = 0;
  engine::GlRenderPhase draw(runtime, renderer, [&window](int& w, int& h) {
    w = window.DrawableWidth();
    h = window.DrawableHeight();
  });
  draw.SetGameArea([&window] { return window.GameArea(); });
  draw.SetAfterDraw([&] {
    for (const auto& file : captures) {
      if (Capture(renderer, window, file))
        engine::Log::Info("TakeScreenshot: wrote " + file.string());
      else
        engine::Log::Warning("TakeScreenshot: could not write " + file.string());
    }
    captures.clear();
    const double now = runtime.GetTime().time;
    while (nextShot < shotTimes.size() && now + 1e-9 >= shotTimes[nextShot]) {
      auto file = options.screenshotDir / ScreenshotName(shotTimes[nextShot]);
      if (Capture(renderer, window, file)) engine::Log::Info("longshot: wrote " + file.string());
      ++nextShot;
    }
  });

  auto& device = runtime.Service<engine::Device>();
  bool first = true;
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now();
  while (true) {
    const bool background = (!window.Focused() || window.Minimized()) &&
                            !device.RunInBackground() && !automated && !first;
    audio.SetSuspended(background);
    window.PollEvents(background ? 100 : 0);
    if (runtime.QuitRequested()) break;
    if (background) {
      deadline = Clock::now();
      continue;
    }
    const int fps = device.TargetFrameRate() > 0 ? device.TargetFrameRate() : kDefaultFrameRate;
    if (frameClock) frameClock->SetFrameLength(1.0 / fps);
    runtime.Step();
    if (first) {
      window.AnnounceFocus();
      first = false;
    }
    window.SwapBuffers();
    audio.Sync(runtime.Service<engine::AudioSystem>());
    if (RunIsOver(options, *session)) break;

    // Paced even with vsync on: some drivers (offscreen, some compositors)
    // accept a swap interval and never wait.
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    deadline += period;
    const auto t = Clock::now();
    // After a long stall, start pacing afresh rather than rushing to catch up.
    if (deadline + period < t) deadline = t;
    std::this_thread::sleep_until(deadline);
  }
  for (size_t i = nextShot; i < shotTimes.size(); ++i)
    engine::Log::Warning("longshot: the run ended before the screenshot at " +
                         std::to_string(shotTimes[i]) + " s");
  // The settings are flushed first; then the window goes at once, not after the teardown.
  EndGame(*session);
  window.Hide();
  engine::Log::Info("longshot: the window is closed; the game is let go");
  return session->exitStatus;
}

}  // namespace longshot
