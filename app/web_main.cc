// longshot in the browser: the page's address gives the program's options
// (?bot=perfect&seed=7 is --bot perfect --seed 7), the stored settings live in the
// page's IndexedDB, and the game runs on the browser's animation frames, drawn
// with the shared GLES renderer on WebGL 2.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/device/device_info.h"
#include "platform/gles/gl_render_phase.h"
#include "platform/gles/gl_renderer.h"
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

struct WebRun {
  Options options;
  std::unique_ptr<GameSession> session;
  engine::WebPage page;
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
  r.automated = !r.options.bot.empty() || !r.options.script.empty();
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
  r.draw->SetDrawWhen([] { return run->drawThisStep; });
  emscripten_set_main_loop(Frame, 0, 0);
}

}  // namespace
}  // namespace longshot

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
