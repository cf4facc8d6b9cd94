/*
 * Finds the graphics under a screen point and orders hits from different canvases. Raycast turns
 * the point into a world ray, walks a flattened copy of the root canvas's tree and appends the
 * hits, topmost first. The flattened tree and the canvas pointer are cached against
 * Entity::StructureVersion, while active and enabled states are read afresh during each walk.
 * RaycastResultAbove compares any two hits, using depth only when they share a root canvas.
 */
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

// Moves the ray into the rectangle's own space, where the rectangle lies in the plane z = 0, and
// solves for the crossing. A template because Cast is defined further down.
template <class CastT>
bool HitTest(const Graphic& g, CastT& cast, float& distance, Vec3& world) {
  const RectTransform* rect = g.GetRectTransform();
  if (rect == nullptr) return false;
  // A rectangle facing away from the view, or seen exactly edge-on, gives a dot product of zero or
  // less.
  if (cast.ignoreReversed && glm::dot(cast.viewForward, rect->Forward()) <= 0) return false;
  Mat4 toLocal = rect->WorldToLocalMatrix();
  Vec3 o = Vec3(toLocal * Vec4(cast.ray.origin, 1));
  Vec3 d = Vec3(toLocal * Vec4(cast.ray.direction, 0));
  // Drops transforms that yield no finite ray, and rays parallel to the plane, which would divide
  // by almost zero.
  if (!Finite(o) || !Finite(d) || std::abs(d.z) < 1e-12f) return false;
  // With o.z = -10 and d.z = 2 the crossing is at s = 5. The direction is not normalised after the
  // transform, so the same s also holds along the world ray.
  float s = -o.z / d.z;
  if (s < 0 && !cast.allowBehind) return false;
  Vec3 local = o + d * s;
  if (!rect->GetRect().Contains(Vec2(local.x, local.y))) return false;
  distance = s;
  world = cast.ray.GetPoint(s);
  return true;
}

}  // namespace

struct GraphicRaycaster::Cast {
  GraphicRaycaster* self;
  Ray ray;
  Vec3 viewForward;
  bool allowBehind;  // an overlay has no eye: its rays run through pixel space both ways
  bool ignoreReversed;
  int sortingOrder;
  Vec2 screenPoint;
  int depth = 0;
  std::vector<RaycastResult>* hits;  // the caller's list: no list of its own per cast
};

// A null answer is cached too, until the structure version changes.
Canvas* GraphicRaycaster::GetCanvas() const {
  if (canvasVersion_ != Entity::StructureVersion()) {
    canvas_ = GetEntity().GetComponent<Canvas>();
    canvasVersion_ = Entity::StructureVersion();
  }
  return canvas_;
}

void GraphicRaycaster::BuildWalk(Entity& root) {
  walk_.clear();
  walkGraphics_.clear();
  AddToWalk(root, true);
  walkRoot_ = &root;
  walkVersion_ = Entity::StructureVersion();
}

// Lays the subtree out parent first, with `end` one past a node's last descendant. A root with
// children A and C, where A has a child B, is stored as root, A, B, C with ends 4, 3, 3, 4.
void GraphicRaycaster::AddToWalk(Entity& e, bool isRoot) {
  uint32_t index = static_cast<uint32_t>(walk_.size());
  WalkNode node{&e, nullptr, nullptr, 0, static_cast<uint32_t>(walkGraphics_.size()), 0};
  // The root's canvas and raycaster stay null so that WalkFrom keeps the owner that Raycast chose
  // for it.
  if (!isRoot) {
    node.canvas = e.GetComponent<Canvas>();
    node.raycaster = e.GetComponent<GraphicRaycaster>();
  }
  for (auto& c : e.Components())
    if (auto* g = dynamic_cast<Graphic*>(c.get())) walkGraphics_.push_back(g);
  node.graphicCount = static_cast<uint32_t>(walkGraphics_.size()) - node.firstGraphic;
  walk_.push_back(node);
  for (size_t i = 0; i < e.GetChildCount(); ++i) AddToWalk(*e.GetChild(i), false);
  // Written through the index because walk_ may have reallocated while the children were added.
  walk_[index].end = static_cast<uint32_t>(walk_.size());
}

// `owner` is the raycaster that answers for the graphics at this point of the tree; only those
// owned by cast.self can become hits, though the walk covers the whole root.
void GraphicRaycaster::WalkFrom(uint32_t index, GraphicRaycaster* owner, Cast& cast) {
  const WalkNode& node = walk_[index];
  Entity& e = *node.entity;
  if (!e.IsActiveInHierarchy()) return;
  // A nested canvas with a raycaster of its own answers for its graphics.
  if (node.canvas != nullptr && node.canvas->IsEnabled() && node.raycaster != nullptr &&
      node.raycaster->IsActiveAndEnabled())
    owner = node.raycaster;
  for (uint32_t k = 0; k < node.graphicCount; ++k) {
    Graphic* g = walkGraphics_[node.firstGraphic + k];
    // Counted before any filter, so a graphic gets the same number whichever raycaster of this
    // root is walking, which makes their depths comparable.
    int depth = cast.depth++;
    if (owner != cast.self || !g->IsActiveAndEnabled() || !g->GetRaycastTarget()) continue;
    float distance = 0;
    Vec3 world;
    if (!HitTest(*g, cast, distance, world)) continue;
    // Tested last because it climbs the parents, which is only worth doing for a graphic that was
    // hit.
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
  // Jumping to a child's `end` lands on its next sibling, skipping the descendants that the
  // recursion handles.
  for (uint32_t child = index + 1; child < node.end; child = walk_[child].end)
    WalkFrom(child, owner, cast);
}

void GraphicRaycaster::Raycast(Vec2 screenPoint, std::vector<RaycastResult>& results) {
  Canvas* canvas = GetCanvas();
  if (canvas == nullptr || !canvas->IsActiveAndEnabled()) return;
  Canvas* root = canvas->GetRootCanvas();
  // The pixel rectangle, the ray and the hit tests all depend on the layout, so it is brought up
  // to date first.
  root->RefreshLayout();
  RenderMode mode = root->GetEffectiveRenderMode();
  if (mode == RenderMode::ScreenSpaceCamera && !root->GetPixelRect().Contains(screenPoint)) return;

  Cast cast;
  cast.self = this;
  // Stops here when there is no camera to cast through; the code below uses the event camera
  // without a null check.
  if (!root->ScreenPointToRay(screenPoint, cast.ray)) return;
  cast.allowBehind = mode == RenderMode::ScreenSpaceOverlay;
  cast.viewForward = mode == RenderMode::ScreenSpaceOverlay
                         ? Vec3(0, 0, 1)
                         : root->GetEventCamera()->GetTransform().Forward();
  cast.ignoreReversed = ignoreReversedGraphics_;
  cast.sortingOrder = root->GetSortingOrder();
  cast.screenPoint = screenPoint;
  cast.hits = &results;
  // Hits are appended to what the caller already has; only the new tail is sorted, while `index`
  // counts from the start of the whole list.
  const size_t first = results.size();
  Entity& rootEntity = root->GetEntity();
  if (walkRoot_ != &rootEntity || walkVersion_ != Entity::StructureVersion()) BuildWalk(rootEntity);
  WalkFrom(0, root == canvas ? this : nullptr, cast);

  // Each graphic of one walk has a depth of its own, so a plain sort is stable enough.
  std::sort(results.begin() + static_cast<std::ptrdiff_t>(first), results.end(),
            [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
  for (size_t i = first; i < results.size(); ++i) results[i].index = static_cast<int>(i);
}

// Sort order across raycasters: true when `a` lies above `b`. The criteria go from coarse to fine,
// and each decides only when the ones before it tie.
bool RaycastResultAbove(const RaycastResult& a, const RaycastResult& b) {
  GraphicRaycaster* ma = a.module.Get();
  GraphicRaycaster* mb = b.module.Get();
  Canvas* ca = ma ? ma->GetCanvas() : nullptr;
  Canvas* cb = mb ? mb->GetCanvas() : nullptr;
  // A hit without a canvas sorts below one that has it; two without are equal.
  if (ca == nullptr || cb == nullptr) return ca != nullptr;
  ca = ca->GetRootCanvas();
  cb = cb->GetRootCanvas();
  // Depth is numbered per root, so it means nothing between different roots.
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
  // Overlays skip this step, so equal sorting orders fall through to the enable order, where the
  // canvas enabled later wins.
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
