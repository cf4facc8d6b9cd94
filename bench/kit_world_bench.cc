// One steady frame of a small world: 50 collision probes (boxes and spheres, half
// of them touching the player), 50 ray probes over the ground, and the chasing
// camera following the moving player; the frame time and heap allocations per
// frame. Arg 1 gives every collision probe a code listener on each of its events,
// arg 2 a content-bound listener (a goal flag's Touch) as a scene would.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include <memory>

#include "kit/world/chasing_camera_unit.h"
#include "kit/world/collision_detector.h"
#include "kit/world/goal_flag.h"
#include "kit/world/raycaster.h"
#include "kit/world/register.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/register.h"
#include "platform/register_engine.h"

using namespace kit;

namespace {

using namespace engine;

constexpr int kProbes = 50;
constexpr int kPlayerLayer = 8;
constexpr int kGroundLayer = 9;

void WorldFrame(benchmark::State& state) {
  const int64_t listeners = state.range(0);
  Log::SetPrinting(false);
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
  Runtime rt(std::move(o));
  RegisterEngineComponents(rt);
  RegisterPhysicsComponents(rt.Types());
  RegisterKitWorld(rt);

  Entity* ground = Entity::Create("Ground");
  ground->SetLayer(kGroundLayer);
  ground->GetTransform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
  Entity* player = Entity::Create("Player");
  player->SetLayer(kPlayerLayer);
  player->AddComponent<BoxCollider>()->size = {1, 1, 1};

  long reports = 0;
  Entity* goal = Entity::Create("Goal");
  GoalFlag* flag = goal->AddComponent<GoalFlag>();
  const MethodInfo* touch = rt.Methods().Find("GoalFlag.Touch");
  for (int i = 0; i < kProbes; ++i) {
    Entity* e = Entity::Create("Probe");
    e->SetActive(false);
    // Every other probe stands on the player's path.
    e->GetTransform().SetPosition({i % 2 == 0 ? 0.0f : 20.0f, 0, static_cast<float>(i % 10)});
    auto* probe = e->AddComponent<CollisionDetector>();
    probe->shape = i % 4 < 2 ? CollisionDetectorShape::Box : CollisionDetectorShape::Sphere;
    probe->size = {2, 2, 2};
    probe->radius = 1;
    probe->layerMask.bits = 1u << kPlayerLayer;
    if (listeners == 1) {
      probe->OnDetectCollision.AddListener([&reports](Entity*) { ++reports; });
      probe->OnDetectNothing.AddListener([&reports] { ++reports; });
    } else if (listeners == 2) {
      probe->OnDetectCollision.Bindings().push_back({flag, "GoalFlag.Touch", {}, touch});
    }
    e->SetActive(true);

    Entity* feet = Entity::Create("Feet");
    feet->SetActive(false);
    feet->GetTransform().SetPosition({static_cast<float>(i), 0.3f, 0});
    feet->AddComponent<Raycaster>()->mask.bits = 1u << kGroundLayer;
    feet->SetActive(true);
  }

  Entity* rig = Entity::Create("Rig");
  rig->SetActive(false);
  Entity* pivot = Entity::Create("Pivot", &rig->GetTransform());
  Entity::Create("Camera", &pivot->GetTransform());
  rig->AddComponent<ChasingCameraUnit>()->target.Reset(&player->GetTransform());
  rig->SetActive(true);

  float z = 0;
  auto frame = [&] {
    z = z > 9 ? 0 : z + 0.05f;
    player->GetTransform().SetPosition({0, 0, z});
    rt.Step();
  };
  for (int i = 0; i < 120; ++i) frame();  // past the first frames and every buffer's growth

  long frames = 0;
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    frame();
    ++frames;
  }
  const long allocated = bench::AllocationCount() - before;
  benchmark::DoNotOptimize(reports);
  const char* labels[] = {"no listeners", "code listeners", "content listeners"};
  state.SetLabel(labels[listeners]);
  state.counters["probes"] = kProbes * 2;
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocated) / frames : 0;
}
BENCHMARK(WorldFrame)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
