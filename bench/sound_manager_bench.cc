// The kit's one-shot path: SoundManager::PlayOneShot through the sound pool onto
// an engine voice, per call, by name and by index, with its heap allocations. The
// table has four rows, so after four calls every play makes room by ending the
// oldest stream, as a busy phone pool does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"

#include "kit/services/sound_manager.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"

using namespace kit;

namespace {

using namespace engine;

// A content folder holding one 0.1 s mono WAV in its raw-assets folder.
std::filesystem::path MakeContent() {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("sound_manager_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "raw" / "Sounds");
  const uint32_t rate = 8000, samples = 800, bytes = samples * 2;
  std::ofstream out(dir / "raw" / "Sounds" / "Click.wav", std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 40) * 400));
  return dir;
}

template <class Play>
void RunOneShots(benchmark::State& state, Play play) {
  const auto dir = MakeContent();
  LogCapture quiet;
  {
    RuntimeOptions o;
    o.contentDir = dir;
    o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
    o.readBuildList = false;
    Runtime rt(std::move(o));
    RegisterEngineComponents(rt);
    Entity* e = Entity::Create("Sound");
    e->SetActive(false);
    Entity* loop = Entity::Create("Loop", &e->GetTransform());
    auto* manager = e->AddComponent<SoundManager>();
    manager->loopAudioSource = loop->AddComponent<AudioSource>();
    for (const char* name : {"Click", "Tap", "Hit", "Coin"})
      manager->clipInfos.push_back({name, "Sounds/Click.wav", AudioType::Wav});
    manager->buttonClipIndex = 0;
    e->SetActive(true);
    for (int i = 0; i < 10; ++i) rt.Step();  // the table and its loop clips are in
    for (int i = 0; i < 8; ++i) play();      // the pool is full from here on

    const long before = bench::AllocationCount();
    long calls = 0;
    for (auto _ : state) {
      play();
      ++calls;
    }
    const long allocated = bench::AllocationCount() - before;
    state.counters["allocs_per_call"] =
        benchmark::Counter(calls ? static_cast<double>(allocated) / calls : 0);
    state.SetItemsProcessed(calls);
  }
  std::filesystem::remove_all(dir);
}

void BM_PlayOneShotByName(benchmark::State& state) {
  RunOneShots(state, [] { SoundManager::PlayOneShot("Hit", 1); });
}
BENCHMARK(BM_PlayOneShotByName);

void BM_PlayOneShotByIndex(benchmark::State& state) {
  RunOneShots(state, [] { SoundManager::PlayOneShot(2, 1); });
}
BENCHMARK(BM_PlayOneShotByIndex);

void BM_PlayButtonSound(benchmark::State& state) {
  RunOneShots(state, [] { SoundManager::PlayButtonSound(); });
}
BENCHMARK(BM_PlayButtonSound);

}  // namespace

BENCHMARK_MAIN();
