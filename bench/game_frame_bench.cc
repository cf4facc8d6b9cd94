// One frame of the real game (logic, physics, interface) while the player aims
// in the busiest stage, and a stage switch (unload and load of a stage scene).
#include <benchmark/benchmark.h>

#include "app/headless.h"
#include "bench/support/allocation_counter.h"
#include "framework/application_behaviour.h"
#include "framework/library.h"
#include "gameplay/c_game.h"
#include "gameplay/game_behaviour.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/scene/scene.h"

using namespace sniper;

namespace {

using namespace engine;

// The real content, booted headless with the tutorial already won and the
// stored stage index on the last stage (the busiest: five targets, three of them
// riding the Ferris wheel and two walking).
std::unique_ptr<Runtime> BootLastStage() {
  GameBehaviour::ResetStatics();
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
  auto rt = std::make_unique<Runtime>(std::move(o));
  engine::RegisterEngineComponents(*rt);
  rt->Service<Screen>().SetSize(540, 960);
  longshot::RegisterEverything(*rt);
  rt->Settings().SetInt("Tutorial", 1);
  rt->Settings().SetInt("StageIndex", rt->Scenes().BuildCount() - 5);
  rt->Scenes().LoadSceneAsync(0, LoadSceneMode::Single);
  rt->Run(120);
  return rt;
}

void BM_GameFrameWhileAiming(benchmark::State& state) {
  auto rt = BootLastStage();
  Input& input = rt->Service<Input>();
  const Vec2 centre(270, 480);
  input.PressMouse(0, centre);
  rt->Run(30);  // the scope is up
  float dx = 1;
  Vec2 at = centre;
  for (int i = 0; i < 30; ++i) {  // warm every path of a drag
    at.x += dx;
    input.MoveMouse(at);
    rt->Step();
  }
  long before = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    if (at.x > centre.x + 40 || at.x < centre.x - 40) dx = -dx;
    at.x += dx;
    input.MoveMouse(at);
    rt->Step();
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      frames ? static_cast<double>(bench::AllocationCount() - before) / frames : 0);
  state.counters["stage"] = benchmark::Counter(GameBehaviour::GetStageNumber());
}
BENCHMARK(BM_GameFrameWhileAiming)->Unit(benchmark::kMicrosecond);

void BM_StageSwitch(benchmark::State& state) {
  auto rt = BootLastStage();
  for (auto _ : state) {
    ApplicationBehaviourBase::This->Game->StageRestart();  // unload, then load again
    rt->Run(3);
  }
}
BENCHMARK(BM_StageSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
