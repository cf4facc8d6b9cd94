/*
 * Fits a root canvas's rectangle to the screen or to a camera's view, and converts points between
 * screen and world for it. Setters store a value and, once the component is created, run
 * UpdateLayout at once. Other changes are caught lazily: while enabled, the rectangle carries a
 * driver that calls DriveIfStale, which compares recorded stamps and lays out again only on a
 * difference. Nested canvases take their scale from the root, and world-space canvases keep the
 * placement they were given.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/ui_system.h"

namespace engine {

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  if (IsCreated()) UpdateLayout();
}

// Camera mode without a camera counts as overlay. Code that has seen ScreenSpaceCamera from here
// therefore dereferences worldCamera_ without a null check.
RenderMode Canvas::GetEffectiveRenderMode() const {
  if (renderMode_ == RenderMode::ScreenSpaceCamera && !worldCamera_)
    return RenderMode::ScreenSpaceOverlay;
  return renderMode_;
}

Camera* Canvas::GetWorldCamera() const {
  return worldCamera_.Get();
}

void Canvas::SetWorldCamera(Camera* camera) {
  worldCamera_.Reset(camera);
  if (IsCreated()) UpdateLayout();
}

void Canvas::SetPlaneDistance(float distance) {
  planeDistance_ = distance;
  if (IsCreated()) UpdateLayout();
}

// Keeps the plane strictly between the clip planes by 0.1% of their range. With near 0.3 and far
// 1000 the inset is 0.9997, so a stored distance of 0.5 comes back as about 1.3. An orthographic
// camera may keep a negative near plane. The stored distance itself is not changed.
float Canvas::GetPlaneDistance() const {
  Camera* camera = worldCamera_.Get();
  if (camera == nullptr) return planeDistance_;
  float nearPlane = camera->GetNearClipPlane();
  float farPlane = camera->GetFarClipPlane();
  if (!camera->GetOrthographic()) nearPlane = std::max(nearPlane, 0.0f);
  if (farPlane <= nearPlane) return nearPlane;
  float inset = (farPlane - nearPlane) * 0.001f;
  return std::clamp(planeDistance_, nearPlane + inset, farPlane - inset);
}

// Asks the root when nested. A root in world space uses its stored factor; any other root prefers
// a live scaler.
float Canvas::GetScaleFactor() const {
  if (!IsRootCanvas()) return const_cast<Canvas*>(this)->GetRootCanvas()->GetScaleFactor();
  if (GetEffectiveRenderMode() == RenderMode::WorldSpace) return scaleFactor_;
  // A scaler answers from the screen as it is now, even between layout requests.
  auto* scaler = GetEntity().GetComponent<CanvasScaler>();
  if (scaler != nullptr && scaler->IsEnabled() && !scaler->IsDestroyRequested()) {
    float f =
        scaler->ComputeScaleFactor(GetPixelRect().Size(), GetRuntime().Service<Screen>().Dpi());
    // A zero, negative or non-finite result falls back to the stored factor, because UpdateLayout
    // divides by the scale.
    if (f > 0 && std::isfinite(f)) return f;
  }
  return scaleFactor_;
}

void Canvas::SetScaleFactor(float factor) {
  // Written as a negated comparison so that NaN is rejected too; a rejected factor leaves the old
  // one in place.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  scaleFactor_ = factor;
  if (IsCreated()) UpdateLayout();
}

// Cached until the entity structure version changes, ordered from nearest to outermost. Disabled
// canvases are listed as well, since enabling is not part of the cache key; callers must test that
// on each use.
const std::vector<Canvas*>& Canvas::AncestorCanvases() const {
  if (ancestorsVersion_ == Entity::StructureVersion()) return ancestors_;
  ancestors_.clear();
  for (Entity* e = GetEntity().GetParent(); e != nullptr; e = e->GetParent())
    if (auto* c = e->GetComponent<Canvas>()) ancestors_.push_back(c);
  ancestorsVersion_ = Entity::StructureVersion();
  return ancestors_;
}

bool Canvas::IsRootCanvas() const {
  for (Canvas* c : AncestorCanvases())
    if (c->IsEnabled() && !c->IsDestroyRequested()) return false;
  return true;
}

// The last match wins, so this yields the outermost enabled canvas, even past a disabled one in
// between, or this canvas when there is none.
Canvas* Canvas::GetRootCanvas() {
  Canvas* root = this;
  for (Canvas* c : AncestorCanvases())
    if (c->IsEnabled() && !c->IsDestroyRequested()) root = c;
  return root;
}

RectTransform& Canvas::EnsureRect() {
  if (auto* r = GetEntity().GetRectTransform()) return *r;
  return GetEntity().MakeRect();
}

// Lays out first so the caller gets current placement; the rectangle is created if the entity has
// none.
RectTransform& Canvas::GetRectTransform() {
  UpdateLayout();
  return EnsureRect();
}

// An empty camera rectangle falls back to the whole screen, which also serves overlay and world
// space.
Rect Canvas::GetPixelRect() const {
  if (GetEffectiveRenderMode() == RenderMode::ScreenSpaceCamera) {
    Rect r = worldCamera_->GetPixelRect();
    if (r.width > 0 && r.height > 0) return r;
  }
  auto& screen = GetRuntime().Service<Screen>();
  return {0, 0, static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

void Canvas::UpdateLayout() {
  if (!IsRootCanvas()) return;
  RenderMode mode = GetEffectiveRenderMode();
  if (mode == RenderMode::WorldSpace) return;
  ++layoutRuns_;
  RectTransform& rect = EnsureRect();
  float scale = GetScaleFactor();
  Rect pixels = GetPixelRect();

  Vec3 position;
  Quat rotation{1, 0, 0, 0};
  float worldScale = scale;
  if (mode == RenderMode::ScreenSpaceOverlay) {
    position = Vec3(pixels.x + pixels.width * 0.5f, pixels.y + pixels.height * 0.5f, 0);
  } else {
    Camera& camera = *worldCamera_;
    float d = GetPlaneDistance();
    Vec2 c = pixels.Center();
    position = camera.ScreenToWorldPoint(Vec3(c.x, c.y, d));
    // The world height of the view at that distance, measured through the camera
    // itself so perspective and orthographic agree.
    Vec3 top = camera.ScreenToWorldPoint(Vec3(c.x, pixels.y + pixels.height, d));
    Vec3 bottom = camera.ScreenToWorldPoint(Vec3(c.x, pixels.y, d));
    // If 1080 pixels span 10 world units, one pixel is about 0.00926 units. At scale 2 the
    // rectangle is 540 units high and its world scale about 0.0185, which gives 10 world units
    // again.
    float worldPerPixel = glm::length(top - bottom) / pixels.height;
    worldScale = worldPerPixel * scale;
    rotation = camera.GetTransform().GetRotation();
  }

  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({0, 0});
  rect.SetPivot({0.5f, 0.5f});
  // Dividing by the scale here and multiplying it back through the local scale keeps the covered
  // area constant: 1920x1080 at scale 2 becomes 960x540 canvas units.
  rect.SetSizeDelta(pixels.Size() / scale);
  rect.SetRotation(rotation);
  Vec3 parentScale(1);
  if (Transform* parent = rect.GetParent()) parentScale = parent->GetLossyScale();
  // Cancels the parent's scale so the wanted world scale results: 1 under a parent scaled by 2
  // gives 0.5. A zero parent axis is left undivided.
  auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
  rect.SetLocalScale(Vec3(divide(worldScale, parentScale.x), divide(worldScale, parentScale.y),
                          divide(worldScale, parentScale.z)));
  rect.SetPosition(position);
}

void Canvas::ForceUpdateCanvases(Runtime& runtime) {
  UiSystem::Of(runtime).UpdateCanvases();
}

// Null in overlay mode means that no camera is involved. World space falls back to the main camera
// when none is assigned.
Camera* Canvas::GetEventCamera() const {
  switch (GetEffectiveRenderMode()) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return worldCamera_.Get();
    case RenderMode::WorldSpace:
      if (Camera* c = worldCamera_.Get()) return c;
      return Camera::Main(GetRuntime());
  }
  return nullptr;
}

// In overlay mode a screen pixel is a world unit, so the ray starts at the point itself and runs
// along +z. On false, `ray` is left untouched.
bool Canvas::ScreenPointToRay(Vec2 screenPoint, Ray& ray) const {
  if (GetEffectiveRenderMode() == RenderMode::ScreenSpaceOverlay) {
    ray = Ray(Vec3(screenPoint, 0), Vec3(0, 0, 1));
    return true;
  }
  Camera* camera = GetEventCamera();
  if (camera == nullptr) return false;
  ray = camera->ScreenPointToRay(screenPoint);
  return true;
}

Vec3 Canvas::WorldToScreenPoint(Vec3 world) const {
  if (GetEffectiveRenderMode() == RenderMode::ScreenSpaceOverlay) return Vec3(world.x, world.y, 0);
  Camera* camera = GetEventCamera();
  return camera ? camera->WorldToScreenPoint(world) : Vec3(world.x, world.y, 0);
}

void Canvas::OnCreate() {
  EnsureRect();
}

void Canvas::OnEnable() {
  UiSystem::Of(GetRuntime()).Add(this);
  screen_ = &GetRuntime().Service<Screen>();
  // The driver captures `this`, so OnDisable has to clear it again.
  EnsureRect().SetLayoutDriver([this] { DriveIfStale(); });
  UpdateLayout();
}

void Canvas::OnDisable() {
  if (auto* r = GetEntity().GetRectTransform()) r->SetLayoutDriver(nullptr);
  if (auto* ui = GetRuntime().FindService<UiSystem>()) ui->Remove(this);
}

// Outside camera mode the key stays at its defaults, so camera changes do not make the layout
// stale.
Canvas::CameraKey Canvas::CurrentCameraKey() const {
  CameraKey key;
  if (GetEffectiveRenderMode() != RenderMode::ScreenSpaceCamera) return key;
  const Camera& camera = *worldCamera_;
  key.camera = &camera;
  key.placement = camera.GetTransform().WorldStamp();
  key.fieldOfView = camera.GetFieldOfView();
  key.orthographicSize = camera.GetOrthographicSize();
  key.nearPlane = camera.GetNearClipPlane();
  key.farPlane = camera.GetFarClipPlane();
  key.orthographic = camera.GetOrthographic();
  key.width = camera.GetPixelWidth();
  key.height = camera.GetPixelHeight();
  return key;
}

// Settings of the canvas and its scaler re-place the rectangle themselves; what
// is left to notice is a new screen, a rectangle moved by someone else, a moved
// parent, and a moved or re-set camera.
void Canvas::DriveIfStale() {
  RectTransform* rect = GetEntity().GetRectTransform();
  if (rect == nullptr) return;
  RenderMode mode = GetEffectiveRenderMode();
  if (screen_ && screen_->Version() == drivenScreen_ && mode == drivenMode_ &&
      rect->WorldStamp() == drivenStamp_ && CurrentCameraKey() == drivenCamera_)
    return;
  UpdateLayout();
  // Recorded after the layout, because placing the rectangle can change its own stamp; a stamp
  // taken earlier would look stale on the next check.
  drivenScreen_ = screen_ ? screen_->Version() : 0;
  drivenMode_ = mode;
  drivenStamp_ = rect->WorldStamp();
  drivenCamera_ = CurrentCameraKey();
}

// Without an active, enabled canvas there is no driver to rely on, so the layout runs directly.
void Canvas::RefreshLayout() {
  RectTransform* rect = GetEntity().GetRectTransform();
  if (rect == nullptr || !IsActiveAndEnabled()) {
    UpdateLayout();
    return;
  }
  (void)rect->GetRect();  // its driver re-places it when stale
}

// Passes the members themselves, not the setters, so a value written by the visitor does not
// trigger a layout here.
void Canvas::Fields(FieldVisitor& visit) {
  visit("renderMode", renderMode_);
  visit("worldCamera", worldCamera_);
  visit("planeDistance", planeDistance_);
  visit("sortingOrder", sortingOrder_);
  visit("scaleFactor", scaleFactor_);
  visit("referencePixelsPerUnit", referencePixelsPerUnit_);
}

}  // namespace engine
