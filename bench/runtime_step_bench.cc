// Frame cost of Runtime::Step() with 10,000 entities of 3 components each,
// and the heap allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"

namespace {

using namespace engine;

// The three components do almost nothing in their callbacks, so the measured time is mainly the
// runtime's cost of calling them.
struct Spinner : Component {
  float angle = 0;
  void OnUpdate() override { angle += GetRuntime().GetTime().deltaTime; }
};
struct Follower : Component {
  float value = 0;
  void OnLateUpdate() override { value = value * 0.5f + 1.0f; }
};
// Implements two callbacks but still counts as one component in the per-component figures.
struct Stepper : Component {
  int steps = 0;
  void OnUpdate() override { ++steps; }
  void OnPhysicsStep() override { ++steps; }
};

constexpr int kEntities = 10000;
// Must match the number of AddComponent calls in the loop below, since the reported figures are
// divided by it.
constexpr int kComponentsPerEntity = 3;

void BM_RuntimeStep(benchmark::State& state) {
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
  o.readBuildList = false;
  Runtime rt(std::move(o));
  engine::RegisterEngineComponents(rt);
  for (int i = 0; i < kEntities; ++i) {
    Entity* e = Entity::Create("E");
    e->AddComponent<Spinner>();
    e->AddComponent<Follower>();
    e->AddComponent<Stepper>();
  }
  for (int i = 0; i < 3; ++i) rt.Step();  // past every component's first frame

  // Read after the warm-up frames, so setup and first-frame allocations are excluded.
  long before = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    rt.Step();
    ++frames;
  }
  long allocated = bench::AllocationCount() - before;
  state.counters["allocs_per_frame"] =
      benchmark::Counter(frames ? static_cast<double>(allocated) / frames : 0);
  // Each frame counts as 30,000 components, so a frame of 300 microseconds comes out as 10 ns
  // each.
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(frames) * kEntities * kComponentsPerEntity,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(frames * kEntities * kComponentsPerEntity);
}
BENCHMARK(BM_RuntimeStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
