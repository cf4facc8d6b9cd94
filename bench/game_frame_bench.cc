// One frame of the real game (logic, physics, interface) while the player aims,
// on the busiest stage (40) and the first (1), and a stage switch (unload and
// load of a stage scene). The aiming figures are refused unless the scope is up
// in every measured frame.
#include <benchmark/benchmark.h>

#include "app/headless.h"
#include "bench/support/allocation_counter.h"
#include "camera/camera_behaviour.h"
#include "camera/field_of_view_behaviour.h"
#include "framework/application_behaviour.h"
#include "framework/library.h"
#include "gameplay/c_game.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/kit_dialogs.h"
#include "gameplay/player_controller.h"
#include "kit/ui/logo_screen.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"
#include "platform/scene/scene.h"
#include "spine/framework.h"

using namespace sniper;

namespace {

using namespace engine;

// Where the bench presses and drags about.
const Vec2 kCentre(270, 480);

// The real content, booted headless with the tutorial already won and the
// stored stage index on `stage` (1 to 40; 40 is the busiest: five targets, three
// of them riding the Ferris wheel and two walking), stepped until the start-up
// logo and any dialog have gone, so that a press can land on the game.
std::unique_ptr<Runtime> BootStage(int stage) {
  GameBehaviour::ResetStatics();
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
  auto rt = std::make_unique<Runtime>(std::move(o));
  engine::RegisterEngineComponents(*rt);
  rt->Service<Screen>().SetSize(540, 960);
  longshot::RegisterEverything(*rt);
  rt->Settings().SetInt("Tutorial", 1);
  rt->Settings().SetInt("StageIndex", stage - 1);
  rt->Scenes().LoadSceneAsync(0, LoadSceneMode::Single);
  rt->Run(120);
  for (int i = 0; i < 600 && (kit::LogoScreen::Active() || KitDialogs::TakesTouch(kCentre)); ++i)
    rt->Step();
  rt->Run(10);
  return rt;
}

// The scope is up: the game camera's field of view is the controller's scoped one.
bool ScopeUp() {
  CameraBehaviour* camera = Framework::Camera();
  FieldOfViewBehaviour* fov = camera != nullptr ? camera->FieldOfView() : nullptr;
  PlayerController* player = PlayerController::This.Get();
  return fov != nullptr && player != nullptr && fov->Get() == player->rangeZoom.min;
}

void BM_GameFrameWhileAiming(benchmark::State& state) {
  const int stage = static_cast<int>(state.range(0));
  auto rt = BootStage(stage);
  if (GameBehaviour::GetStageNumber() != stage) {
    state.SkipWithError("the stage asked for did not load");
    return;
  }
  Input& input = rt->Service<Input>();
  const Vec2 centre = kCentre;
  input.PressMouse(0, centre);
  rt->Run(30);  // the scope rises over 0.2 s
  if (!ScopeUp()) {
    state.SkipWithError("the press did not raise the scope");
    return;
  }
  float dx = 1;
  Vec2 at = centre;
  for (int i = 0; i < 30; ++i) {  // warm every path of a drag
    at.x += dx;
    input.MoveMouse(at);
    rt->Step();
  }
  long before = bench::AllocationCount();
  long frames = 0;
  long scopeDown = 0;
  for (auto _ : state) {
    if (at.x > centre.x + 40 || at.x < centre.x - 40) dx = -dx;
    at.x += dx;
    input.MoveMouse(at);
    rt->Step();
    scopeDown += ScopeUp() ? 0 : 1;
    ++frames;
  }
  if (scopeDown > 0) {
    state.SkipWithError("the scope came down during the measured frames");
    return;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      frames ? static_cast<double>(bench::AllocationCount() - before) / frames : 0);
  state.counters["stage"] = benchmark::Counter(GameBehaviour::GetStageNumber());
}
BENCHMARK(BM_GameFrameWhileAiming)->Arg(40)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StageSwitch(benchmark::State& state) {
  auto rt = BootStage(40);
  const long before = bench::AllocationCount();
  long switches = 0;
  for (auto _ : state) {
    ApplicationBehaviourBase::This->Game->StageRestart();  // unload, then load again
    rt->Run(3);
    ++switches;
  }
  state.counters["allocs_per_switch"] = benchmark::Counter(
      switches ? static_cast<double>(bench::AllocationCount() - before) / switches : 0);
}
BENCHMARK(BM_StageSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
