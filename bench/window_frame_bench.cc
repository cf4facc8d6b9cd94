// A frame of the game in a window: the world's step and the GL renderer's draw
// of it, at 540 × 960 and 1080 × 1920, on whatever GL this machine has (SDL's
// offscreen driver with Mesa's software GL here), with the draw calls per frame,
// the draw's own time (GL's timer query where the driver has one, and the wall time
// until glFinish returns), the heap allocations of the renderer's part of it, and how
// many pixels of the frame differ from the same frame drawn without batches. Two scenes: the
// tutorial played by the bot, and the busiest stage (the last: the most movers and targets) at its
// start view, its wheel turning and its walkers walking. Then a playing video in a raw image
// against the same picture held: the difference is one frame's decode and GL upload.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
// The extension's names need the core header first.
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "bench/support/allocation_counter.h"
#include "gameplay/game_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/gles/gl_renderer.h"
#include "platform/gles/pixel_difference.h"
#include "platform/register_engine.h"
#include "platform/render/camera.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/ttf_text_rasteriser.h"
#include "platform/ui/canvas.h"
#include "platform/ui/raw_image.h"
#include "platform/video/video_player.h"
#include "platform/video/video_writer.h"

using namespace sniper;

namespace {

using namespace engine;

// GL's elapsed-time query, where the context offers EXT_disjoint_timer_query.
class GpuTimer {
 public:
  GpuTimer() {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext || !std::strstr(ext, "GL_EXT_disjoint_timer_query")) return;
    gen_ = reinterpret_cast<PFNGLGENQUERIESEXTPROC>(SDL_GL_GetProcAddress("glGenQueriesEXT"));
    del_ = reinterpret_cast<PFNGLDELETEQUERIESEXTPROC>(SDL_GL_GetProcAddress("glDeleteQueriesEXT"));
    begin_ = reinterpret_cast<PFNGLBEGINQUERYEXTPROC>(SDL_GL_GetProcAddress("glBeginQueryEXT"));
    end_ = reinterpret_cast<PFNGLENDQUERYEXTPROC>(SDL_GL_GetProcAddress("glEndQueryEXT"));
    get_ = reinterpret_cast<PFNGLGETQUERYOBJECTUI64VEXTPROC>(
        SDL_GL_GetProcAddress("glGetQueryObjectui64vEXT"));
    if (gen_ && del_ && begin_ && end_ && get_) gen_(1, &query_);
  }
  ~GpuTimer() {
    if (query_) del_(1, &query_);
  }
  bool Available() const { return query_ != 0; }
  void Begin() {
    if (query_) begin_(GL_TIME_ELAPSED_EXT, query_);
  }
  void End() {
    if (query_) end_(GL_TIME_ELAPSED_EXT);
  }
  // Nanoseconds of the last Begin..End; waits for the result.
  uint64_t Nanoseconds() {
    GLuint64 ns = 0;
    if (query_) get_(query_, GL_QUERY_RESULT_EXT, &ns);
    return ns;
  }

 private:
  GLuint query_ = 0;
  PFNGLGENQUERIESEXTPROC gen_ = nullptr;
  PFNGLDELETEQUERIESEXTPROC del_ = nullptr;
  PFNGLBEGINQUERYEXTPROC begin_ = nullptr;
  PFNGLENDQUERYEXTPROC end_ = nullptr;
  PFNGLGETQUERYOBJECTUI64VEXTPROC get_ = nullptr;
};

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
  GlRenderer renderer(rt, MakeTtfTextRasteriser());
  if (!renderer.Init()) {
    state.SkipWithError("the renderer did not start");
    return;
  }
  for (int i = 0; i < (busiest ? 180 : 120); ++i) {  // into the scene, past the logo, caches warm
    rt.Step();
    renderer.Render(window.DrawableWidth(), window.DrawableHeight());
  }
  std::vector<uint8_t> unbatched, batched;
  renderer.SetBatching(false);
  renderer.Render(window.DrawableWidth(), window.DrawableHeight());
  const int unbatchedDraws = renderer.DrawCalls();
  renderer.ReadPixels(window.DrawableWidth(), window.DrawableHeight(), unbatched);
  renderer.SetBatching(true);
  renderer.Render(window.DrawableWidth(), window.DrawableHeight());
  renderer.ReadPixels(window.DrawableWidth(), window.DrawableHeight(), batched);
  GpuTimer timer;
  long frames = 0, draws = 0, renderAllocations = 0, allocatingFrames = 0;
  double gpuSeconds = 0, finishSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    rt.Step();
    const long before = bench::AllocationCount();
    const auto t0 = Clock::now();
    timer.Begin();
    renderer.Render(window.DrawableWidth(), window.DrawableHeight());
    timer.End();
    const long made = bench::AllocationCount() - before;
    glFinish();
    finishSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    gpuSeconds += static_cast<double>(timer.Nanoseconds()) * 1e-9;
    renderAllocations += made;
    allocatingFrames += made > 0;
    window.SwapBuffers();
    draws += renderer.DrawCalls();
    ++frames;
  }
  const double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["draw_calls_per_frame"] = benchmark::Counter(static_cast<double>(draws) / n);
  state.counters["unbatched_draw_calls"] = benchmark::Counter(unbatchedDraws);
  state.counters["pixels_unlike_unbatched"] =
      benchmark::Counter(static_cast<double>(PixelsApart(batched, unbatched)));
  // The draw from its first GL call until the driver has finished it.
  state.counters["draw_finished_ms"] = benchmark::Counter(finishSeconds * 1e3 / n);
  if (timer.Available()) state.counters["gpu_ms"] = benchmark::Counter(gpuSeconds * 1e3 / n);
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

// A 640 x 360 clip at 30 frames a second in a raw image filling a 540 x 960 window,
// one clip frame per step; range(0) is the playback speed (0 holds the first frame).
void BM_VideoInWindow(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Log::SetPrintLevel(LogLevel::Warning);
  constexpr int kW = 640, kH = 360, kFrames = 60;
  SdlWindow window;
  WindowSettings ws;
  ws.width = 540;
  ws.height = 960;
  ws.vsync = false;
  if (!window.Open(ws)) {
    state.SkipWithError("no window or GL context on this machine");
    return;
  }
  auto file = std::filesystem::temp_directory_path() /
              ("window-video-bench-" + std::to_string(getpid()) + ".mp4");
  {
    VideoWriter writer;
    std::vector<Color32> pixels(static_cast<size_t>(kW) * kH);
    bool ok = writer.Open(file, kW, kH, 30);
    for (int f = 0; ok && f < kFrames; ++f) {
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          pixels[static_cast<size_t>(y) * kW + x] =
              Color32(static_cast<uint8_t>((x + f * 5) & 255), static_cast<uint8_t>(y * 255 / kH),
                      static_cast<uint8_t>((x * y / 64 + f) & 255));
      ok = writer.WriteFrame(pixels);
    }
    if (!ok || !writer.Close()) {
      state.SkipWithError("the clip could not be written");
      return;
    }
  }
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / 30);
  o.readBuildList = false;
  Runtime rt(std::move(o));
  RegisterEngineComponents(rt);
  window.Attach(rt);
  Entity::Create("Camera")->AddComponent<Camera>();
  Entity* canvas = Entity::Create("Canvas", /*rect=*/true);
  canvas->AddComponent<Canvas>();
  Entity* video = Entity::Create("Video", &canvas->GetTransform(), /*rect=*/true);
  video->GetRectTransform()->SetAnchorMin({0, 0});
  video->GetRectTransform()->SetAnchorMax({1, 1});
  video->AddComponent<RawImage>();
  auto* player = video->AddComponent<VideoPlayer>();
  player->SetLooping(true);
  player->SetSource(file.string());
  player->Play();
  GlRenderer renderer(rt, MakeTtfTextRasteriser());
  if (!renderer.Init()) {
    state.SkipWithError("the renderer did not start");
    return;
  }
  for (int i = 0; i < 30; ++i) {
    rt.Step();
    renderer.Render(window.DrawableWidth(), window.DrawableHeight());
  }
  player->SetPlaybackSpeed(static_cast<float>(state.range(0)));
  long renderAllocations = 0;
  double stepSeconds = 0, renderSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    rt.Step();
    auto t1 = Clock::now();
    const long before = bench::AllocationCount();
    renderer.Render(window.DrawableWidth(), window.DrawableHeight());
    renderAllocations += bench::AllocationCount() - before;
    window.SwapBuffers();
    auto t2 = Clock::now();
    stepSeconds += std::chrono::duration<double>(t1 - t0).count();
    renderSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["render_allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(renderAllocations) / n);
  // The step holds the decode, the render the GL upload and the draw.
  state.counters["step_ms"] = benchmark::Counter(stepSeconds * 1e3 / n);
  state.counters["render_and_swap_ms"] = benchmark::Counter(renderSeconds * 1e3 / n);
  if (!player->IsPrepared()) state.SkipWithError("the clip did not play");
  std::filesystem::remove(file);
}
BENCHMARK(BM_VideoInWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
