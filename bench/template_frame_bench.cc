// One steady frame of the template game: the real content booted headless on its
// first level, the runner rolling in circles under a held joystick, with 50 probes
// active (the runner's and the goal's own, and collision probes added along the
// level, half boxes and half spheres, half of them on the runner's circle); the
// frame time and heap allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "kit/world/collision_detector.h"
#include "kit/world/raycaster.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "template/main_scene.h"
#include "template/runner.h"

using namespace kit;
using namespace tmpl;

namespace {

using namespace engine;

constexpr int kProbes = 50;

template <class T>
int CountActive(Entity& root) {
  int n = 0;
  for (T* c : root.GetComponentsInChildren<T>(false)) n += c->IsActiveAndEnabled() ? 1 : 0;
  return n;
}

void TemplateFrame(benchmark::State& state) {
  Log::SetPrinting(false);
  longshot::Options options;
  options.headless = true;
  options.game = "template";
  options.dataDir = std::filesystem::temp_directory_path() / "longshot_template_bench";
  std::filesystem::remove_all(options.dataDir);
  int status = 0;
  auto session = longshot::StartGame(options, std::make_shared<ManualClock>(1.0 / 60.0), status);
  if (!session) {
    state.SkipWithError("the template game did not start");
    return;
  }
  Runtime& rt = *session->runtime;
  MainScene* main = nullptr;
  for (int i = 0; i < 10 && (main == nullptr || main->world->curStage.Get() == nullptr); ++i) {
    rt.Step();
    for (Entity* root : rt.Scenes().GetActiveScene().GetRootEntities())
      if (MainScene* m = root->GetComponent<MainScene>()) main = m;
  }
  if (main == nullptr || main->world->curStage.Get() == nullptr) {
    state.SkipWithError("no level was built");
    return;
  }
  main->StartGame();
  Entity& stage = main->world->curStage->GetEntity();
  std::vector<Entity*> roots = rt.Scenes().GetActiveScene().GetRootEntities();
  auto activeProbes = [&] {
    int n = 0;
    for (Entity* root : roots)
      n += CountActive<CollisionDetector>(*root) + CountActive<Raycaster>(*root);
    return n;
  };
  const int own = activeProbes();
  for (int i = own; i < kProbes; ++i) {
    Entity* e = Entity::Create("Probe", &stage.GetTransform());
    e->SetActive(false);
    e->GetTransform().SetLocalPosition({i % 2 == 0 ? 0.5f : 1.5f, 0.4f, static_cast<float>(i % 8)});
    auto* probe = e->AddComponent<CollisionDetector>();
    probe->shape = i % 4 < 2 ? CollisionDetectorShape::Box : CollisionDetectorShape::Sphere;
    probe->size = {1, 1, 1};
    probe->radius = 0.5f;
    probe->layerMask.bits = 1u << rt.Layers().NameToLayer("Player");
    e->SetActive(true);
  }

  // A finger holding the joystick and circling at half force.
  Input& input = rt.Service<Input>();
  const Vec2 centre(270, 240);
  input.MoveMouse(centre);
  input.PressMouse(0, centre);
  rt.Step();  // the stick's centre is where the press began
  float angle = 0;
  auto frame = [&] {
    angle += 0.05f;
    input.MoveMouse(centre + Vec2(std::cos(angle), std::sin(angle)) * 30.0f);
    rt.Step();
  };
  for (int i = 0; i < 240; ++i) frame();  // past the camera's glide and every buffer's growth

  // The figure is refused unless the held stick steers the running ball in every measured frame.
  Runner* runner = nullptr;
  for (Entity* root : roots)
    if (runner == nullptr) runner = root->GetComponentInChildren<Runner>(false);
  auto steered = [&] {
    JoystickInputManager* stick = runner != nullptr ? runner->m_joystick.Get() : nullptr;
    return stick != nullptr && stick->Force() > 0 && runner->GetState() == Runner::State::Running;
  };
  if (!steered()) {
    state.SkipWithError("the held stick does not steer the ball");
    return;
  }
  long frames = 0, unsteered = 0;
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    frame();
    unsteered += steered() ? 0 : 1;
    ++frames;
  }
  const long allocated = bench::AllocationCount() - before;
  if (unsteered > 0) {
    state.SkipWithError("the ball stopped being steered during the measured frames");
    return;
  }
  state.counters["probes"] = activeProbes();
  state.counters["playing"] = main->IsPlaying() ? 1 : 0;
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocated) / frames : 0;
  longshot::EndGame(*session);
}
BENCHMARK(TemplateFrame);

}  // namespace

BENCHMARK_MAIN();
