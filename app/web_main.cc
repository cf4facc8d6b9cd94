// longshot in the browser: the page's address gives the program's options
// (?bot=perfect&seed=7 is --bot perfect --seed 7), the stored settings live in the
// page's IndexedDB, and the game runs on the browser's animation frames, drawn
// with the shared GLES renderer on WebGL 2.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/aiming_frames.h"
#include "app/bot.h"
#include "app/headless.h"
#include "app/options.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/device/device_info.h"
#include "platform/gles/gl_render_phase.h"
#include "platform/gles/gl_renderer.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_page.h"
#include "platform/web/web_storage.h"

namespace longshot {
namespace {

// The address's parameters as "key\tvalue" lines, decoded.
EM_JS(char*, PageParameters, (), {
  var lines = "";
  new URLSearchParams(location.search).forEach(function(value, key) {
    lines += key + "\t" + value + "\n";
  });
  return allocateUTF8(lines);
});

// One step of a watched run is one sixtieth of a second of game time, whatever the
// browser's pace; several run in one animation frame, the last one drawn.
constexpr double kStepBudgetMs = 10;
constexpr int kMaxStepsPerFrame = 30;

// The frame drawn at a screenshot time goes to the page as a PNG address:
// window.longshotFrames["T"], with a console line saying it is there.
EM_JS(void, KeepFrame, (const char* name), {
  var frames = window.longshotFrames || (window.longshotFrames = {});
  frames[UTF8ToString(name)] = Module.canvas.toDataURL("image/png");
  console.log("longshot: took the frame at " + UTF8ToString(name) + " s");
});

struct WebRun {
  Options options;
  std::unique_ptr<GameSession> session;
  engine::WebPage page;
  engine::WebAudio audio;
  std::vector<double> shotTimes;
  size_t nextShot = 0;
  std::unique_ptr<engine::GlRenderer> renderer;
  std::unique_ptr<engine::GlRenderPhase> draw;
  bool automated = false;
  bool drawThisStep = true;
  bool first = true;
  bool over = false;
};

WebRun* run = nullptr;

double NowMs() {
  return emscripten_get_now();
}

void Frame() {
  WebRun& r = *run;
  if (r.over) return;
  engine::Runtime& runtime = *r.session->runtime;
  r.page.BeginFrame();
  if (r.page.Hidden() && !r.automated && !r.first) return;
  const double start = NowMs();
  for (int steps = 1;; ++steps) {
    r.drawThisStep =
        !r.automated || steps >= kMaxStepsPerFrame || NowMs() - start >= kStepBudgetMs * 0.5;
    runtime.Step();
    if (r.first) {
      runtime.SendAppFocus(!r.page.Hidden());
      r.first = false;
    }
    if (runtime.QuitRequested() || RunIsOver(r.options, *r.session)) {
      r.over = true;
      break;
    }
    if (r.drawThisStep) break;
    if (steps > 1) r.page.BeginFrame();
  }
  r.audio.SetSuspended(r.page.Hidden());
  r.audio.Sync(runtime.Service<engine::AudioSystem>());
  engine::WebStorage::SyncIfChanged();
  if (r.over) {
    EndGame(*r.session);
    std::cout << "longshot: the run is over" << std::endl;
    engine::WebStorage::SyncIfChanged();
    emscripten_cancel_main_loop();
  }
}

void Start(bool) {
  WebRun& r = *run;
  if (!r.page.Open()) {
    std::cout << "longshot: no WebGL 2 in this browser" << std::endl;
    return;
  }
  r.automated =
      !r.options.bot.empty() || !r.options.script.empty() || !r.options.screenshotAt.empty();
  r.shotTimes = r.options.screenshotAt;
  std::sort(r.shotTimes.begin(), r.shotTimes.end());
  std::shared_ptr<engine::Clock> clock;
  if (r.automated)
    clock = std::make_shared<engine::ManualClock>(1.0 / 60.0);
  else
    clock = std::make_shared<engine::SteadyClock>();
  int status = 0;
  r.options.width = r.page.GameArea().width;
  r.options.height = r.page.GameArea().height;
  r.session = StartGame(r.options, clock, status);
  if (!r.session) {
    std::cout << "longshot: the game did not start (status " << status << ")" << std::endl;
    return;
  }
  engine::Runtime& runtime = *r.session->runtime;
  r.page.Attach(runtime);
  r.renderer = std::make_unique<engine::GlRenderer>(runtime);
  if (!r.renderer->Init()) {
    std::cout << "longshot: the renderer did not start" << std::endl;
    return;
  }
  r.draw = std::make_unique<engine::GlRenderPhase>(runtime, *r.renderer, [](int& w, int& h) {
    w = run->page.DrawableWidth();
    h = run->page.DrawableHeight();
  });
  r.draw->SetGameArea([] { return run->page.GameArea(); });
  // A screenshot's frame is drawn whatever the pace.
  r.draw->SetDrawWhen([] {
    return run->drawThisStep ||
           (run->nextShot < run->shotTimes.size() &&
            run->session->runtime->GetTime().time + 1e-9 >= run->shotTimes[run->nextShot]);
  });
  r.draw->SetAfterDraw([] {
    WebRun& r = *run;
    const double now = r.session->runtime->GetTime().time;
    while (r.nextShot < r.shotTimes.size() && now + 1e-9 >= r.shotTimes[r.nextShot]) {
      char name[32];
      std::snprintf(name, sizeof name, "%g", r.shotTimes[r.nextShot]);
      KeepFrame(name);
      ++r.nextShot;
    }
  });
  r.audio.Open();
  emscripten_set_main_loop(Frame, 0, 0);
}

}  // namespace
}  // namespace longshot

// What a test in the page reads of the game, as JSON: the nearest living target and the
// crosshair in the page's CSS pixels (absent while none shows), and the sound's state.
extern "C" EMSCRIPTEN_KEEPALIVE const char* longshot_probe() {
  using namespace longshot;
  static std::string text;
  std::ostringstream out;
  out << "{";
  if (run != nullptr && run->session) {
    engine::Runtime& runtime = *run->session->runtime;
    out << "\"time\":" << runtime.GetTime().time << ",\"alive\":" << LivingTargets();
    if (auto sight = NearestTargetSight(runtime)) {
      double x = 0, y = 0, cx = 0, cy = 0;
      run->page.ToCss(sight->target.x, sight->target.y, x, y);
      run->page.ToCss(sight->crosshair.x, sight->crosshair.y, cx, cy);
      out << ",\"target\":[" << x << "," << y << "],\"crosshair\":[" << cx << "," << cy << "]"
          << ",\"fieldOfView\":" << sight->fieldOfView;
    }
    out << ",\"audio\":{\"open\":" << (run->audio.IsOpen() ? "true" : "false")
        << ",\"sounding\":" << (run->audio.Sounding() ? "true" : "false")
        << ",\"voices\":" << run->audio.VoiceCount() << ",\"playing\":" << run->audio.PlayingCount()
        << "}";
  }
  out << "}";
  text = out.str();
  return text.c_str();
}

int main() {
  using namespace longshot;
  std::vector<std::string> args;
  char* parameters = PageParameters();
  std::istringstream lines(parameters);
  free(parameters);
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    args.push_back("--" + line.substr(0, tab));
    if (tab != std::string::npos && tab + 1 < line.size()) args.push_back(line.substr(tab + 1));
  }
  if (args.size() == 2 && args[0] == "--bench" && args[1] == "aiming") {
    // The same frames as bench/aiming_frames_bench in the native build.
    std::cout << AimingFrames().Report() << std::endl;
    return 0;
  }
  // The page hands its screenshots to the page itself; no folder is needed.
  if (std::find(args.begin(), args.end(), "--screenshot-at") != args.end() &&
      std::find(args.begin(), args.end(), "--screenshot-dir") == args.end()) {
    args.push_back("--screenshot-dir");
    args.push_back("/screenshots");
  }
  std::string error;
  auto options = ParseOptions(args, error);
  if (!options) {
    std::cout << "longshot: " << error << std::endl;
    return 2;
  }
  if (options->dataDir.empty()) options->dataDir = "/data";
  run = new WebRun;
  run->options = *options;
  engine::WebStorage::Mount(options->dataDir, &Start);
  return 0;
}
