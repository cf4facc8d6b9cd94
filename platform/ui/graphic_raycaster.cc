#include "platform/ui/graphic_raycaster.h"

#include <algorithm>
#include <cmath>

#include "platform/core/fields.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Cast {
  GraphicRaycaster* self;
  Entity* rootEntity;
  Ray ray;
  Vec3 viewForward;
  bool allowBehind;  // an overlay has no eye: its rays run through pixel space both ways
  bool ignoreReversed;
  int sortingOrder;
  Vec2 screenPoint;
  int depth = 0;
  std::vector<RaycastResult>* hits;  // the caller's list: no list of its own per cast
};

bool HitTest(const Graphic& g, Cast& cast, float& distance, Vec3& world) {
  const RectTransform* rect = g.GetRectTransform();
  if (rect == nullptr) return false;
  if (cast.ignoreReversed && glm::dot(cast.viewForward, rect->Forward()) <= 0) return false;
  Mat4 toLocal = rect->WorldToLocalMatrix();
  Vec3 o = Vec3(toLocal * Vec4(cast.ray.origin, 1));
  Vec3 d = Vec3(toLocal * Vec4(cast.ray.direction, 0));
  if (!Finite(o) || !Finite(d) || std::abs(d.z) < 1e-12f) return false;
  float s = -o.z / d.z;
  if (s < 0 && !cast.allowBehind) return false;
  Vec3 local = o + d * s;
  if (!rect->GetRect().Contains(Vec2(local.x, local.y))) return false;
  distance = s;
  world = cast.ray.GetPoint(s);
  return true;
}

void Walk(Entity& e, GraphicRaycaster* owner, Cast& cast) {
  if (!e.IsActiveInHierarchy()) return;
  if (&e != cast.rootEntity) {
    // A nested canvas with a raycaster of its own answers for its graphics.
    auto* canvas = e.GetComponent<Canvas>();
    auto* raycaster = e.GetComponent<GraphicRaycaster>();
    if (canvas != nullptr && canvas->IsEnabled() && raycaster != nullptr &&
        raycaster->IsActiveAndEnabled())
      owner = raycaster;
  }
  for (auto& c : e.Components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g == nullptr) continue;
    int depth = cast.depth++;
    if (owner != cast.self || !g->IsActiveAndEnabled() || !g->GetRaycastTarget()) continue;
    float distance = 0;
    Vec3 world;
    if (!HitTest(*g, cast, distance, world)) continue;
    if (!CanvasGroup::GroupsBlockRaycasts(e)) continue;
    RaycastResult r;
    r.entity.Reset(&e);
    r.graphic.Reset(g);
    r.module.Reset(cast.self);
    r.distance = distance;
    r.worldPosition = world;
    r.screenPosition = cast.screenPoint;
    r.depth = depth;
    r.sortingOrder = cast.sortingOrder;
    cast.hits->push_back(std::move(r));
  }
  for (size_t i = 0; i < e.GetChildCount(); ++i) Walk(*e.GetChild(i), owner, cast);
}

}  // namespace

Canvas* GraphicRaycaster::GetCanvas() const {
  return GetEntity().GetComponent<Canvas>();
}

void GraphicRaycaster::Raycast(Vec2 screenPoint, std::vector<RaycastResult>& results) {
  Canvas* canvas = GetCanvas();
  if (canvas == nullptr || !canvas->IsActiveAndEnabled()) return;
  Canvas* root = canvas->GetRootCanvas();
  root->UpdateLayout();
  RenderMode mode = root->GetEffectiveRenderMode();
  if (mode == RenderMode::ScreenSpaceCamera && !root->GetPixelRect().Contains(screenPoint)) return;

  Cast cast;
  cast.self = this;
  cast.rootEntity = &root->GetEntity();
  if (!root->ScreenPointToRay(screenPoint, cast.ray)) return;
  cast.allowBehind = mode == RenderMode::ScreenSpaceOverlay;
  cast.viewForward = mode == RenderMode::ScreenSpaceOverlay
                         ? Vec3(0, 0, 1)
                         : root->GetEventCamera()->GetTransform().Forward();
  cast.ignoreReversed = ignoreReversedGraphics_;
  cast.sortingOrder = root->GetSortingOrder();
  cast.screenPoint = screenPoint;
  cast.hits = &results;
  const size_t first = results.size();
  Walk(root->GetEntity(), root == canvas ? this : nullptr, cast);

  // Each graphic of one walk has a depth of its own, so a plain sort is stable enough.
  std::sort(results.begin() + static_cast<std::ptrdiff_t>(first), results.end(),
            [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
  for (size_t i = first; i < results.size(); ++i) results[i].index = static_cast<int>(i);
}

bool RaycastResultAbove(const RaycastResult& a, const RaycastResult& b) {
  GraphicRaycaster* ma = a.module.Get();
  GraphicRaycaster* mb = b.module.Get();
  Canvas* ca = ma ? ma->GetCanvas() : nullptr;
  Canvas* cb = mb ? mb->GetCanvas() : nullptr;
  if (ca == nullptr || cb == nullptr) return ca != nullptr;
  ca = ca->GetRootCanvas();
  cb = cb->GetRootCanvas();
  if (ca == cb) return a.depth > b.depth;

  // Overlays are drawn after every camera.
  bool overlayA = ca->GetEffectiveRenderMode() == RenderMode::ScreenSpaceOverlay;
  bool overlayB = cb->GetEffectiveRenderMode() == RenderMode::ScreenSpaceOverlay;
  if (overlayA != overlayB) return overlayA;
  if (!overlayA) {
    Camera* camA = ca->GetEventCamera();
    Camera* camB = cb->GetEventCamera();
    if (camA != camB && camA != nullptr && camB != nullptr && camA->GetDepth() != camB->GetDepth())
      return camA->GetDepth() > camB->GetDepth();
  }
  if (ca->GetSortingOrder() != cb->GetSortingOrder())
    return ca->GetSortingOrder() > cb->GetSortingOrder();
  if (!overlayA && a.distance != b.distance) return a.distance < b.distance;
  return ca->GetEnableOrder() > cb->GetEnableOrder();
}

void GraphicRaycaster::OnEnable() {
  UiSystem::Of(GetRuntime()).Add(this);
}
void GraphicRaycaster::OnDisable() {
  if (auto* ui = GetRuntime().FindService<UiSystem>()) ui->Remove(this);
}

void GraphicRaycaster::Fields(FieldVisitor& visit) {
  visit("ignoreReversedGraphics", ignoreReversedGraphics_);
}

}  // namespace engine
