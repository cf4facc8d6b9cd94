// The sprite atlas manager's colour sampling over a whole 256 x 256 texture: the
// most frequent and the average colour, on a picture of few colours (a flat
// 16-colour sprite with a transparent border) and on noise where nearly every
// pixel is a colour of its own; with the heap allocations of each.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/services/sprite_atlas_manager.h"
#include "platform/render/texture.h"

using namespace kit;

namespace {

using namespace engine;

constexpr int kSize = 256;

std::shared_ptr<Texture2D> MakeTexture(bool noise) {
  auto t = Texture2D::Create(kSize, kSize);
  std::vector<Color32> pixels(static_cast<size_t>(kSize) * kSize);
  uint32_t state = 0x9e3779b9u;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      Color32& p = pixels[static_cast<size_t>(y) * kSize + x];
      if (noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        p = Color32(state & 0xff, (state >> 8) & 0xff, (state >> 16) & 0xff, 255);
      } else if (x < 8 || y < 8 || x >= kSize - 8 || y >= kSize - 8) {
        p = Color32(0, 0, 0, 0);
      } else {
        const int band = (x / 16 + y / 16) % 16;
        p = Color32(band * 16, 255 - band * 16, 128, 255);
      }
    }
  }
  t->SetPixels32(std::move(pixels));
  return t;
}

template <Color (*Sample)(const Texture2D*, Rect)>
void Run(benchmark::State& state) {
  const bool noise = state.range(0) != 0;
  auto texture = MakeTexture(noise);
  const Rect whole{0, 0, kSize, kSize};
  long calls = 0;
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Sample(texture.get(), whole));
    ++calls;
  }
  const long allocated = bench::AllocationCount() - before;
  state.SetLabel(noise ? "noise" : "16 colours");
  state.counters["pixels"] = kSize * kSize;
  state.counters["allocs_per_call"] = calls > 0 ? static_cast<double>(allocated) / calls : 0;
  state.counters["pixels_per_second"] =
      benchmark::Counter(static_cast<double>(calls) * kSize * kSize, benchmark::Counter::kIsRate);
}

void BM_GetMostColor(benchmark::State& state) {
  Run<&SpriteAtlasManager::GetMostColor>(state);
}
void BM_GetAverageColor(benchmark::State& state) {
  Run<&SpriteAtlasManager::GetAverageColor>(state);
}

BENCHMARK(BM_GetMostColor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetAverageColor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
