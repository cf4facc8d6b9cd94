// The message queue under a steady load: 10 entries queued and run per frame
// with mixed delays and skips, and the heap allocations that costs per frame.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include "framework/application_behaviour.h"
#include "framework/message_queue.h"
#include "framework/register.h"
#include "platform/core/callback.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"

using namespace sniper;

namespace {

using namespace engine;

struct Sink : Component {
  long calls = 0;
  void funcHit(const Value&, const Value&) { ++calls; }
};

// Queues 10 entries each frame: no delay, short delays and one-frame skips.
struct Producer : Component {
  Ref<Sink> sink;
  void OnUpdate() override {
    static const float delays[10] = {0, 0, 0.02f, 0.05f, 0, 0.1f, 0, 0.01f, 0, 0.03f};
    for (int i = 0; i < 10; ++i) {
      Callback cb = Callback::Of<&Sink::funcHit>(sink.Get());
      MessageQueue::ON(cb, {}, {}, delays[i], i % 4 == 3 ? 1 : 0);
    }
  }
};

void BM_MessageQueueTenPerFrame(benchmark::State& state) {
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
  o.readBuildList = false;
  Runtime rt(std::move(o));
  engine::RegisterEngineComponents(rt);
  RegisterFrameworkComponents(rt.Types());
  Entity* root = Entity::Create("Application");
  root->SetActive(false);
  root->AddComponent<ApplicationBehaviour>();
  Entity::Create("MessageQueue", &root->GetTransform())->AddComponent<CMessageQueue>();
  root->SetActive(true);
  Entity* e = Entity::Create("Load");
  auto* sink = e->AddComponent<Sink>();
  e->AddComponent<Producer>()->sink = sink;
  for (int i = 0; i < 30; ++i) rt.Step();  // past the longest delay: a steady backlog

  long before = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    rt.Step();
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      frames ? static_cast<double>(bench::AllocationCount() - before) / frames : 0);
  state.counters["pending"] = benchmark::Counter(
      static_cast<double>(ApplicationBehaviourBase::This->MessageQueue->Messages.size()));
}
BENCHMARK(BM_MessageQueueTenPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
