// A frame of the game in a window: the world's step and the GL renderer's draw
// of it, at 540 × 960 and 1080 × 1920, on whatever GL this machine has (SDL's
// offscreen driver with Mesa's software GL here), with the draw calls per frame
// and the heap allocations of the renderer's part of it. Two scenes: the tutorial
// played by the bot, and the busiest stage (the last: the most movers and targets)
// at its start view, its wheel turning and its walkers walking.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/headless.h"
#include "app/options.h"
#include "bench/support/allocation_counter.h"
#include "gameplay/game_behaviour.h"
#include "platform/core/runtime.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_window.h"

namespace {

using namespace engine;

void BM_WindowFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const bool busiest = state.range(2) != 0;
  SdlWindow window;
  WindowSettings ws;
  ws.width = width;
  ws.height = height;
  ws.vsync = false;
  if (!window.Open(ws)) {
    state.SkipWithError("no window or GL context on this machine");
    return;
  }
  GameBehaviour::ResetStatics();
  longshot::Options o;
  o.dataDir = std::filesystem::temp_directory_path() / "longshot-window-bench";
  std::filesystem::remove_all(o.dataDir);
  if (!busiest) o.bot = "perfect";
  o.seed = 1;
  int status = 0;
  auto session = longshot::StartGame(o, std::make_shared<ManualClock>(1.0 / 60.0), status);
  if (!session) {
    state.SkipWithError("the game did not start");
    return;
  }
  Runtime& rt = *session->runtime;
  if (busiest) {
    rt.Settings().SetInt("Tutorial", 1);
    rt.Settings().SetInt("StageIndex", rt.Scenes().BuildCount() - 5);
  }
  window.Attach(rt);
  GlRenderer renderer(rt);
  if (!renderer.Init()) {
    state.SkipWithError("the renderer did not start");
    return;
  }
  for (int i = 0; i < (busiest ? 180 : 120); ++i) {  // into the scene, past the logo, caches warm
    rt.Step();
    renderer.Render(window.DrawableWidth(), window.DrawableHeight());
  }
  long frames = 0, draws = 0, renderAllocations = 0, allocatingFrames = 0;
  for (auto _ : state) {
    rt.Step();
    const long before = bench::AllocationCount();
    renderer.Render(window.DrawableWidth(), window.DrawableHeight());
    const long made = bench::AllocationCount() - before;
    renderAllocations += made;
    allocatingFrames += made > 0;
    window.SwapBuffers();
    draws += renderer.DrawCalls();
    ++frames;
  }
  const double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["draw_calls_per_frame"] = benchmark::Counter(static_cast<double>(draws) / n);
  state.counters["render_allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(renderAllocations) / n);
  // New meshes, textures and strings (a stage change, a new label) allocate; steady frames do not.
  state.counters["allocating_frames"] = benchmark::Counter(static_cast<double>(allocatingFrames));
  longshot::EndGame(*session);
  session.reset();
  GameBehaviour::ResetStatics();
}
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"width", "height", "busiest"})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
