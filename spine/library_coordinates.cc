// Everything of LibraryBase and the facades that needs the camera rig's classes
// complete: the conversions through a CameraBehaviour or CanvasBehaviour and
// the play root's camera and canvas facades.
//
// A canvas converts as it is drawn: an overlay canvas in screen pixels, a
// camera canvas through its camera (the engine canvas answers both). A canvas
// is usable only when its camera component has an engine camera.
#include <cmath>

#include "camera/camera_behaviour.h"
#include "camera/canvas_behaviour.h"
#include "framework/library.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "spine/framework.h"
#include "spine/main_ui.h"
#include "spine/play_behaviour.h"

namespace sniper {

namespace {

engine::Camera* EngineCamera(CameraBehaviour* camera) {
  return engine::Alive(camera) ? camera->Get() : nullptr;
}

engine::Camera* CanvasCamera(CanvasBehaviour* canvas) {
  return engine::Alive(canvas) ? EngineCamera(canvas->Camera()) : nullptr;
}

engine::RectTransform* RectOfCanvas(CanvasBehaviour* canvas) {
  return engine::Alive(canvas) ? canvas->Transform() : nullptr;
}

// The engine canvas, laid out from the screen and camera as they are now.
engine::Canvas* LaidOutCanvas(CanvasBehaviour* canvas) {
  engine::Canvas* c = canvas->Canvas();
  if (!engine::Alive(c)) return nullptr;
  c->UpdateLayout();
  return c;
}

// Where a ray meets the plane of a UI rectangle; false when parallel or behind the ray.
bool RayOnRectPlane(const engine::Ray& ray, const engine::RectTransform& rect, engine::Vec3& hit) {
  const engine::Vec3 normal = rect.Forward();
  const float denom = glm::dot(normal, ray.direction);
  if (std::abs(denom) < 1e-6f) return false;
  const float t = glm::dot(normal, rect.GetPosition() - ray.origin) / denom;
  if (t < 0) return false;
  hit = ray.GetPoint(t);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Play root facades

CameraBehaviour* Framework::Camera() {
  return PlayBehaviourBase::This ? PlayBehaviourBase::This->mainCamera.Get() : nullptr;
}

CanvasBehaviour* MainUI::Canvas() {
  return PlayBehaviourBase::This ? PlayBehaviourBase::This->uiCanvas.Get() : nullptr;
}

engine::RectTransform* MainUI::CanvasRect() {
  return RectOfCanvas(Canvas());
}

// ---------------------------------------------------------------------------
// Conversions

engine::Vec2 LibraryBase::WorldToScreenPoint(CameraBehaviour* camera, engine::Vec3 point) {
  return WorldToScreenPoint(EngineCamera(camera), point);
}

engine::Vec3 LibraryBase::ScreenToWorldPoint(CameraBehaviour* camera, engine::Vec3 point) {
  return ScreenToWorldPoint(EngineCamera(camera), point);
}

engine::Vec3 LibraryBase::CanvasToScreenPoint(CanvasBehaviour* canvas, engine::Vec3 point) {
  const engine::Camera* camera = CanvasCamera(canvas);
  if (camera == nullptr) return {};
  const engine::Canvas* drawn = LaidOutCanvas(canvas);
  const engine::Vec3 s =
      drawn != nullptr ? drawn->WorldToScreenPoint(point) : camera->WorldToScreenPoint(point);
  return {s.x, s.y, 0};
}

engine::Vec3 LibraryBase::CanvasToWorldPoint(CanvasBehaviour* canvas, CameraBehaviour* camera,
                                             engine::Vec3 point) {
  if (CanvasCamera(canvas) == nullptr || EngineCamera(camera) == nullptr) return {};
  return ScreenToWorldPoint(camera, CanvasToScreenPoint(canvas, point));
}

engine::Vec3 LibraryBase::ScreenToCanvasPoint(CanvasBehaviour* canvas, engine::Vec2 point) {
  const engine::Camera* camera = CanvasCamera(canvas);
  if (camera == nullptr) return {};
  const engine::Canvas* drawn = LaidOutCanvas(canvas);
  const engine::RectTransform* rect = RectOfCanvas(canvas);
  if (rect == nullptr) return {};
  engine::Ray ray;
  if (drawn != nullptr) {
    if (!drawn->ScreenPointToRay(point, ray)) return {};
  } else {
    ray = camera->ScreenPointToRay(point);
  }
  engine::Vec3 hit{};
  return RayOnRectPlane(ray, *rect, hit) ? hit : engine::Vec3{};
}

engine::Vec3 LibraryBase::ScreenToCanvasPoint(engine::Vec2 point) {
  return ScreenToCanvasPoint(MainUI::Canvas(), point);
}

engine::Vec3 LibraryBase::WorldToCanvasPoint(CameraBehaviour* camera, CanvasBehaviour* canvas,
                                             engine::Vec3 point) {
  if (EngineCamera(camera) == nullptr || CanvasCamera(canvas) == nullptr) return {};
  return ScreenToCanvasPoint(canvas, WorldToScreenPoint(camera, point));
}

}  // namespace sniper
