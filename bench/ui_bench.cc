// UI toolkit costs: raycasting a 200-element interface at 1,000 screen points,
// and laying out a 500-rectangle tree after the screen turns; with the heap
// allocations of each.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/register_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/image.h"
#include "platform/ui/register.h"

namespace {

using namespace engine;

// Fixed-seed generator, so every run builds the same interface and points.
class Sequence {
 public:
  // The seed must not be zero: the shifts and xors below turn zero into zero, and Next would then
  // return lo for good.
  explicit Sequence(uint64_t seed) : state_(seed) {}
  // One xorshift step, then the top 24 of the 64 bits divided by 2^24. A float holds 24 bits
  // exactly, so the fraction runs from 0 to just under 1.
  float Next(float lo, float hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return lo + (hi - lo) * static_cast<float>(state_ >> 40) / static_cast<float>(1u << 24);
  }
  // The count must be above zero. The remainder keeps the index in range even if the float
  // arithmetic were to round up to count.
  int Index(int count) { return static_cast<int>(Next(0, static_cast<float>(count))) % count; }

 private:
  uint64_t state_;
};

// The types and resources are registered before any caller creates an entity, and the screen has
// its size before the first canvas exists.
std::unique_ptr<Runtime> MakeRuntime(int width, int height) {
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(1.0 / 60.0);
  o.readBuildList = false;
  auto rt = std::make_unique<Runtime>(std::move(o));
  engine::RegisterEngineComponents(*rt);
  RegisterUiComponents(rt->Types());
  RegisterUiResources(*rt);
  rt->Service<Screen>().SetSize(width, height);
  return rt;
}

// Where the anchors are apart, sizeDelta is added to the span between them, so the panels' -16 is
// an inset. Where they coincide it is the size itself, as with the 24 by 24 icons.
RectTransform& MakeRect(const std::string& name, Transform& parent, Vec2 anchorMin, Vec2 anchorMax,
                        Vec2 sizeDelta, Vec2 position = {0, 0}, Vec2 pivot = {0.5f, 0.5f}) {
  Entity* e = Entity::Create(name, &parent, /*rect=*/true);
  RectTransform& r = *e->GetRectTransform();
  r.SetAnchorMin(anchorMin);
  r.SetAnchorMax(anchorMax);
  r.SetPivot(pivot);
  r.SetSizeDelta(sizeDelta);
  r.SetAnchoredPosition(position);
  return r;
}

Image* AddImage(RectTransform& r, bool raycastTarget) {
  auto* image = r.GetEntity().AddComponent<Image>();
  image->SetRaycastTarget(raycastTarget);
  return image;
}

// --- Raycasts --------------------------------------------------------------

constexpr int kPanels = 10;
constexpr int kElementsPerPanel = 20;
// Points cast in one benchmark iteration. The label in BM_UiRaycast spells the number out, so
// change both together.
constexpr int kRaycasts = 1000;

// One panel of 20 elements: its background, a header strip, and three rows each
// holding a layout-only container, two buttons with an icon inside (the icons
// take no raycasts, as a button's label would not) and a decorative image.
int BuildPanel(Transform& canvas, int index) {
  // Two columns of five rows, so ten panels tile the canvas. Index 7 gives column 1, row 3:
  // anchors from {0.5, 0.6} to {1, 0.8}.
  int column = index % 2, row = index / 2;
  Vec2 min{column * 0.5f, row * 0.2f};
  Vec2 max{min.x + 0.5f, min.y + 0.2f};
  std::string name = "Panel" + std::to_string(index);
  RectTransform& panel = MakeRect(name, canvas, min, max, {-16, -16});
  // Only the panels with an even index have a background that takes raycasts, so points between
  // the buttons hit in some panels and miss in others.
  AddImage(panel, index % 2 == 0);
  // Two panels sit under groups that let raycasts through (a fading hint layer).
  if (index == 3 || index == 6)
    panel.GetEntity().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  // The tally is kept by hand and must follow each rectangle added: background 1, header 1, and
  // three rows of 1 container, 4 for the buttons and icons, and 1 badge make 20.
  int elements = 1;

  // Anchors and pivot on the top edge hang the strip from it: 24 high, 4 below the edge, and 8
  // narrower than the panel.
  RectTransform& header = MakeRect("Header", panel, {0, 1}, {1, 1}, {-8, 24}, {0, -4}, {0.5f, 1});
  AddImage(header, false);
  ++elements;

  for (int r = 0; r < 3; ++r) {
    // Tops fall at 0.75, 0.5 and 0.25 of the panel. Each row is 0.22 high, so the first spans 0.53
    // to 0.75 and a gap of 0.03 stays between rows.
    float top = 0.75f - r * 0.25f;
    RectTransform& rowRect = MakeRect("Row", panel, {0, top - 0.22f}, {1, top}, {-12, 0});
    ++elements;
    for (int b = 0; b < 2; ++b) {
      // The buttons span 0.02 to 0.38 and 0.42 to 0.78 of the row, which leaves its right end to
      // the badge.
      float left = b * 0.4f;
      RectTransform& button =
          MakeRect("Button", rowRect, {left + 0.02f, 0.1f}, {left + 0.38f, 0.9f}, {0, 0});
      Image* image = AddImage(button, true);
      auto* selectable = button.GetEntity().AddComponent<Button>();
      selectable->SetTargetGraphic(image);
      RectTransform& icon = MakeRect("Icon", button, {0.5f, 0.5f}, {0.5f, 0.5f}, {24, 24});
      AddImage(icon, false);
      elements += 2;
    }
    RectTransform& badge = MakeRect("Badge", rowRect, {1, 0.5f}, {1, 0.5f}, {30, 30}, {-20, 0});
    // The middle row's badge takes no raycasts. With the six buttons that makes 8 targets in an
    // odd panel and 9 in an even one, 85 in all, of which 17 lie in the two panels whose groups
    // let raycasts through.
    AddImage(badge, r != 1);
    ++elements;
  }
  return elements;
}

// Building, stepping and one warming pass over the points happen before the timed loop; each
// iteration then casts at the same points again.
void BM_UiRaycast(benchmark::State& state) {
  auto rt = MakeRuntime(1080, 1920);
  Entity* root = Entity::Create("Canvas", /*rect=*/true);
  root->AddComponent<Canvas>();
  auto* scaler = root->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  // The screen is twice this size both ways (1080 / 540 and 1920 / 960), so width and height agree
  // on the scale and the match weight favours neither.
  scaler->SetReferenceResolution({540, 960});
  scaler->SetMatchWidthOrHeight(0.5f);
  root->AddComponent<GraphicRaycaster>();
  int elements = 0;
  for (int i = 0; i < kPanels; ++i) elements += BuildPanel(root->GetTransform(), i);
  auto* events = Entity::Create("EventSystem")->AddComponent<EventSystem>();
  for (int i = 0; i < 3; ++i) rt->Step();

  Sequence seq(0x5eed1234);
  std::vector<Vec2> points(kRaycasts);
  for (Vec2& p : points) p = {seq.Next(0, 1080), seq.Next(0, 1920)};
  // One vector serves all casts, so its growth falls in the warming pass and not in the allocation
  // count.
  std::vector<RaycastResult> results;
  results.reserve(16);
  for (Vec2 p : points) events->RaycastAll(p, results);  // warm: buffers at their size

  long hits = 0;
  // Read after the warming pass, so that the counter difference covers the timed loop alone.
  long before = bench::AllocationCount();
  long rounds = 0;
  for (auto _ : state) {
    for (Vec2 p : points) {
      events->RaycastAll(p, results);
      // The sum is right only while RaycastAll leaves just the latest call's hits in the vector.
      hits += static_cast<long>(results.size());
    }
    ++rounds;
  }
  long allocated = bench::AllocationCount() - before;
  double casts = static_cast<double>(rounds) * kRaycasts;
  state.counters["elements"] = elements;
  state.counters["allocs_per_raycast"] = casts > 0 ? allocated / casts : 0;
  state.counters["hits_per_raycast"] = casts > 0 ? hits / casts : 0;
  // The rate is casts per second and the inversion makes it seconds per cast: 1,000 casts in 0.2
  // ms give 2e-7, which the console prints as 200n.
  state.counters["ns_per_raycast"] =
      benchmark::Counter(casts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel("time is per 1,000 raycasts");
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

// --- Layout ----------------------------------------------------------------

constexpr int kRectangles = 500;
// Counted from the canvas at depth 0, so a rectangle at depth 10 gets no children.
constexpr int kMaxDepth = 10;

// A rectangle of one of six anchor kinds, turned and scaled now and then.
void Shape(RectTransform& r, int i) {
  // The case for a fixed size sets no anchors or pivot and relies on those a new rectangle has.
  switch (i % 6) {
    case 0:  // fixed size, centred
      r.SetSizeDelta({80, 40});
      r.SetAnchoredPosition({6, -4});
      break;
    case 1:  // stretched with insets
      r.SetAnchorMin({0, 0});
      r.SetAnchorMax({1, 1});
      r.SetSizeDelta({-8, -8});
      break;
    case 2:  // strip along the top
      r.SetAnchorMin({0, 1});
      r.SetAnchorMax({1, 1});
      r.SetPivot({0.5f, 1});
      r.SetSizeDelta({-10, 40});
      break;
    case 3:  // strip down the left side
      r.SetAnchorMin({0, 0});
      r.SetAnchorMax({0, 1});
      r.SetPivot({0, 0.5f});
      r.SetSizeDelta({60, -10});
      break;
    case 4:  // bottom-right corner
      r.SetAnchorMin({1, 0});
      r.SetAnchorMax({1, 0});
      r.SetPivot({1, 0});
      r.SetSizeDelta({50, 30});
      r.SetAnchoredPosition({-5, 5});
      break;
    default:  // anchors apart, pivot off centre
      r.SetAnchorMin({0.1f, 0.2f});
      r.SetAnchorMax({0.6f, 0.9f});
      r.SetPivot({0.3f, 0.7f});
      r.SetSizeDelta({4, -6});
      r.SetAnchoredPosition({2, 3});
      break;
  }
  // 7 and 11 share no factor with the 6 anchor kinds, so turns and scales reach each kind. Of 500
  // rectangles 72 are turned, 46 scaled and 7 both.
  if (i % 7 == 0) r.SetLocalEulerAngles({0, 0, 5});
  if (i % 11 == 0) r.SetLocalScale({0.9f, 0.9f, 1});
}

// Times a full relayout plus reading back every rectangle. The tree is built and stepped once
// beforehand, so creation costs stay out of the figures.
void BM_UiLayout(benchmark::State& state) {
  auto rt = MakeRuntime(1080, 1920);
  Entity* root = Entity::Create("Canvas", /*rect=*/true);
  Canvas* canvas = root->AddComponent<Canvas>();
  rt->Step();

  // A random tree: each rectangle hangs under one made before it, within the depth limit.
  struct Node {
    RectTransform* rect;
    int depth;
  };
  std::vector<Node> nodes{{&canvas->GetRectTransform(), 0}};
  Sequence seq(0xa11c0de);
  double depthSum = 0;
  int deepest = 0;
  for (int i = 0; i < kRectangles; ++i) {
    int parent;
    // Draws again until the parent may still take a child. The loop can end because the canvas, at
    // depth 0, stays in the list while the tree is built.
    do parent = seq.Index(static_cast<int>(nodes.size()));
    while (nodes[parent].depth >= kMaxDepth);
    Entity* e = Entity::Create("Rect", nodes[parent].rect, /*rect=*/true);
    RectTransform& r = *e->GetRectTransform();
    Shape(r, i);
    int depth = nodes[parent].depth + 1;
    nodes.push_back({&r, depth});
    depthSum += depth;
    deepest = std::max(deepest, depth);
  }
  // The canvas was there only as a parent; without it the read-back visits exactly kRectangles
  // nodes, the number the per-rectangle figures divide by.
  nodes.erase(nodes.begin());
  rt->Step();

  Screen& screen = rt->Service<Screen>();
  bool portrait = true;
  float sink = 0;
  long before = bench::AllocationCount();
  long layouts = 0;
  for (auto _ : state) {
    // The flag starts true and flips first, so the first iteration goes to landscape and each one
    // changes the size. Setting the same size again could leave nothing to lay out.
    portrait = !portrait;
    if (portrait)
      screen.SetSize(1080, 1920);
    else
      screen.SetSize(1920, 1080);
    // Called directly and not through a step, which keeps the rest of the frame loop out of the
    // time.
    canvas->UpdateLayout();
    // Reading the rectangle and the world position of every node also brings in any work put off
    // until a value is asked for.
    for (const Node& n : nodes) {
      Rect r = n.rect->GetRect();
      Vec3 p = n.rect->GetPosition();
      sink += r.width + r.height + p.x + p.y;
    }
    ++layouts;
  }
  // Without a use of the sum the compiler could drop the reads that feed it.
  benchmark::DoNotOptimize(sink);
  long allocated = bench::AllocationCount() - before;
  state.counters["rectangles"] = kRectangles;
  // The canvas was never added to depthSum, so this is the mean over the rectangles alone.
  state.counters["mean_depth"] = depthSum / kRectangles;
  state.counters["max_depth"] = deepest;
  state.counters["allocs_per_layout"] = layouts ? static_cast<double>(allocated) / layouts : 0;
  state.counters["ns_per_rect"] =
      benchmark::Counter(static_cast<double>(layouts) * kRectangles,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel("time is per full layout");
}
BENCHMARK(BM_UiLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
