// The video player headless: one frame of a 640 × 360 MPEG-4 clip decoded, converted
// to RGBA and written into its texture (the part of an upload the engine does; the GL
// side is timed in window_frame_bench), with the heap allocations per frame; and,
// for scale, a whole clip opened and its first frame shown.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"
#include "platform/video/video_player.h"
#include "platform/video/video_writer.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 360, kRate = 30, kFrames = 90;

// A moving gradient with a sliding bar: every frame differs from the one before.
fs::path WriteClip() {
  fs::path file = fs::temp_directory_path() / ("video-bench-" + std::to_string(getpid()) + ".mp4");
  VideoWriter writer;
  std::vector<Color32> pixels(static_cast<size_t>(kWidth) * kHeight);
  if (!writer.Open(file, kWidth, kHeight, kRate)) return {};
  for (int f = 0; f < kFrames; ++f) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool bar = (x + f * 7) % kWidth < 60;
        pixels[static_cast<size_t>(y) * kWidth + x] =
            bar ? Color32(250, 250, 250)
                : Color32(static_cast<uint8_t>((x + f * 3) & 255),
                          static_cast<uint8_t>(y * 255 / kHeight),
                          static_cast<uint8_t>((x * y / 64 + f) & 255));
      }
    if (!writer.WriteFrame(pixels)) return {};
  }
  return writer.Close() ? file : fs::path();
}

std::unique_ptr<Runtime> MakeRuntime() {
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / kRate);
  o.readBuildList = false;
  auto rt = std::make_unique<Runtime>(std::move(o));
  RegisterEngineComponents(*rt);
  return rt;
}

void BM_VideoFrameDecodeAndUpdate(benchmark::State& state) {
  Log::SetPrintLevel(LogLevel::Warning);
  fs::path file = WriteClip();
  if (file.empty()) {
    state.SkipWithError("the clip could not be written");
    return;
  }
  auto rt = MakeRuntime();
  auto* player = Entity::Create("Video")->AddComponent<VideoPlayer>();
  player->SetLooping(true);
  player->SetSource(file.string());
  player->Play();
  for (int i = 0; i < kFrames + 10; ++i) rt->Step();  // once through, and into the loop
  if (!player->IsPrepared()) {
    state.SkipWithError("the clip did not prepare");
    return;
  }
  const int decodedBefore = player->DecodedFrameCount();
  const long allocationsBefore = bench::AllocationCount();
  for (auto _ : state) rt->Step();
  const double n = static_cast<double>(state.iterations());
  state.counters["frames_decoded_per_step"] =
      benchmark::Counter((player->DecodedFrameCount() - decodedBefore) / n);
  state.counters["allocations_per_step"] =
      benchmark::Counter((bench::AllocationCount() - allocationsBefore) / n);
  rt.reset();
  fs::remove(file);
}
BENCHMARK(BM_VideoFrameDecodeAndUpdate)->Unit(benchmark::kMicrosecond);

// The same world stepping with the clip held (speed 0): the frame loop without the video work.
void BM_VideoHeldFrame(benchmark::State& state) {
  Log::SetPrintLevel(LogLevel::Warning);
  fs::path file = WriteClip();
  auto rt = MakeRuntime();
  auto* player = Entity::Create("Video")->AddComponent<VideoPlayer>();
  player->SetSource(file.string());
  player->Play();
  rt->Run(3);
  player->SetPlaybackSpeed(0);
  for (auto _ : state) rt->Step();
  rt.reset();
  fs::remove(file);
}
BENCHMARK(BM_VideoHeldFrame)->Unit(benchmark::kMicrosecond);

void BM_VideoOpenAndFirstFrame(benchmark::State& state) {
  Log::SetPrintLevel(LogLevel::Warning);
  fs::path file = WriteClip();
  auto rt = MakeRuntime();
  auto* player = Entity::Create("Video")->AddComponent<VideoPlayer>();
  for (auto _ : state) {
    player->SetSource("");
    player->SetSource(file.string());
    rt->Step();
    if (!player->IsPrepared()) state.SkipWithError("the clip did not prepare");
  }
  rt.reset();
  fs::remove(file);
}
BENCHMARK(BM_VideoOpenAndFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
