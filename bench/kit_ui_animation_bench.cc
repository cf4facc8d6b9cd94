// One steady frame of 500 running interface animations: 100 each of blink,
// fade, move, rotate and scale, on elements of one canvas, half on real time and
// half on game time; the frame time and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include <memory>
#include <vector>

#include "kit/animation/register.h"
#include "kit/animation/ui_animation.h"
#include "platform/core/curve.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/register_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"

using namespace kit;

namespace {

using namespace engine;

constexpr int kPerKind = 100;
// Long enough that no timed animation ends while the benchmark measures.
constexpr float kLongRun = 100000;

template <class T>
T* Animated(Entity& canvas, int i) {
  Entity* e = Entity::Create("Element", &canvas.GetTransform(), true);
  e->GetRectTransform()->SetSizeDelta({40, 40});
  e->AddComponent<Image>();
  e->AddComponent<CanvasGroup>();
  e->SetActive(false);
  T* a = e->AddComponent<T>();
  a->animateOnEnable = true;
  a->useRealTime = i % 2 == 0;
  a->animTime = kLongRun;
  return a;
}

void UiAnimationFrame(benchmark::State& state) {
  Log::SetPrinting(false);
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
  o.readBuildList = false;
  Runtime rt(std::move(o));
  RegisterEngineComponents(rt);
  RegisterAnimationComponents(rt.Types(), rt.Methods());
  rt.Service<Screen>().SetSize(540, 960);

  Entity* canvas = Entity::Create("Canvas", true);
  canvas->AddComponent<Canvas>();
  const Curve ease = Curve::EaseInOut(0, 0, 1, 1);
  std::vector<UIAnimation*> all;
  for (int i = 0; i < kPerKind; ++i) {
    auto* blink = Animated<UIBlinkAnimation>(*canvas, i);
    blink->intervalTime = 0.25f;
    auto* fade = Animated<UIFadeAnimation>(*canvas, i);
    fade->animTime = 0.5f;
    auto* move = Animated<UIMoveAnimation>(*canvas, i);
    move->deltaPos = {200, 50};
    move->animCurve = ease;
    auto* rotate = Animated<UIRotateAnimation>(*canvas, i);
    rotate->rotateSpeed = 90;
    rotate->animTime = 0;
    auto* scale = Animated<UIScaleAnimation>(*canvas, i);
    scale->deltaScale = {0.5f, 0.5f, 0};
    scale->animCurve = ease;
    for (UIAnimation* a : {static_cast<UIAnimation*>(blink), static_cast<UIAnimation*>(fade),
                           static_cast<UIAnimation*>(move), static_cast<UIAnimation*>(rotate),
                           static_cast<UIAnimation*>(scale)}) {
      a->GetEntity().SetActive(true);
      all.push_back(a);
    }
  }
  for (int i = 0; i < 120; ++i) rt.Step();  // past the first frames and every buffer's growth

  long frames = 0;
  const long before = bench::AllocationCount();
  for (auto _ : state) {
    rt.Step();
    ++frames;
  }
  const long allocated = bench::AllocationCount() - before;
  int running = 0;
  for (UIAnimation* a : all) running += a->animating ? 1 : 0;
  state.counters["running"] = running;
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocated) / frames : 0;
}
BENCHMARK(UiAnimationFrame);

}  // namespace

BENCHMARK_MAIN();
