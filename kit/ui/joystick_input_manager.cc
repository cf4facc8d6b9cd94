#include "kit/ui/joystick_input_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"

namespace kit {

namespace {

struct Pointer {
  bool held = false;
  // A press that began since the last frame.
  bool pressed = false;
  engine::Vec3 position{0, 0, 0};
};

// The primary pointer: the left mouse button (which the first finger drives where
// touches act as the mouse), else the first touch. Nothing held: the mouse's place.
Pointer ReadPrimaryPointer(engine::Input& input) {
  Pointer p;
  p.position = engine::Vec3(input.MousePosition(), 0);
  if (input.GetMouseButton(0)) {
    p.held = true;
    p.pressed = input.GetMouseButtonDown(0);
    p.position = engine::Vec3(input.MousePosition(), 0);
  } else if (input.TouchCount() > 0) {
    const engine::Touch& touch = input.GetTouch(0);
    p.held =
        touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled;
    p.pressed = touch.phase == engine::TouchPhase::Began;
    p.position = engine::Vec3(touch.position, 0);
  }
  return p;
}

// The world point under a screen point on the canvas that holds `element`: the
// pixel itself on an overlay, the point at the plane distance on a camera canvas,
// the point on the canvas plane of a world-space canvas. False when a camera
// canvas has no camera to see through or the ray misses the plane.
bool CanvasWorldPoint(const engine::RectTransform& element, engine::Vec2 screen,
                      engine::Vec3& world) {
  engine::Canvas* canvas = element.GetEntity().GetComponentInParent<engine::Canvas>();
  if (canvas != nullptr) canvas = canvas->GetRootCanvas();
  const engine::RenderMode mode =
      canvas != nullptr ? canvas->GetEffectiveRenderMode() : engine::RenderMode::ScreenSpaceOverlay;
  switch (mode) {
    case engine::RenderMode::ScreenSpaceOverlay:
      world = engine::Vec3(screen, 0);
      return true;
    case engine::RenderMode::ScreenSpaceCamera: {
      const engine::Camera* camera = canvas->GetWorldCamera();
      if (camera == nullptr) return false;
      world = camera->ScreenToWorldPoint({screen.x, screen.y, canvas->GetPlaneDistance()});
      return true;
    }
    case engine::RenderMode::WorldSpace: {
      engine::Ray ray;
      if (!canvas->ScreenPointToRay(screen, ray)) return false;
      const engine::Transform& plane = canvas->GetTransform();
      const engine::Vec3 normal = plane.Forward();
      const float along = glm::dot(ray.direction, normal);
      if (std::abs(along) < 1e-6f) return false;
      const float t = glm::dot(plane.GetPosition() - ray.origin, normal) / along;
      if (t < 0) return false;
      world = ray.origin + ray.direction * t;
      return true;
    }
  }
  return false;
}

}  // namespace

void JoystickInputManager::OnCreate() {
  const auto width = static_cast<float>(GetRuntime().Service<engine::Screen>().Width());
  fixedRadius = radius * width * 0.001f;
}

void JoystickInputManager::OnDisable() {
  wasHeld_ = false;
}

void JoystickInputManager::ResetTouchCenter() {
  touchCenter = ReadPrimaryPointer(GetRuntime().Service<engine::Input>()).position;
}

void JoystickInputManager::OnUpdate() {
  const Pointer pointer = ReadPrimaryPointer(GetRuntime().Service<engine::Input>());
  // A press seen for the first time counts as beginning now, even when it went
  // down while this component was not running.
  const bool began = pointer.held && (pointer.pressed || !wasHeld_);
  wasHeld_ = pointer.held;
  if (fixedCenter) {
    FixedCenterStep(pointer.held, began, pointer.position);
  } else {
    MovableCenterStep(pointer.held, began, pointer.position);
  }
}

void JoystickInputManager::FixedCenterStep(bool held, bool began, engine::Vec3 pointer) {
  if (held) {
    if (began) {
      touchCenter = pointer;
      if (showUI) SetBaseActive(true);
    }
    Measure(pointer);
    ReportValues();
    if (showUI) PlaceUI();
  } else {
    direction = engine::Vec3(0);
    force = 0;
    ReportValues();
    if (showUI) SetBaseActive(false);
  }
}

void JoystickInputManager::MovableCenterStep(bool held, bool began, engine::Vec3 pointer) {
  if (!held) {
    direction = engine::Vec3(0);
    force = 0;
    return;
  }
  if (began) touchCenter = pointer;
  dis = glm::distance(pointer, touchCenter);
  if (dis < oldDis) {
    // The finger is coming back: start measuring from where it is.
    touchCenter = pointer;
    oldDis = 0;
  } else {
    oldDis = glm::distance(pointer, touchCenter);
  }
  Measure(pointer);
  if (force > 0.5f) touchCenter = pointer;
}

void JoystickInputManager::Measure(engine::Vec3 pointer) {
  toVector = pointer - touchCenter;
  const float length = glm::length(toVector);
  direction = length > 0 ? toVector / length : engine::Vec3(0);
  // A radius of nothing (content, or a screen without width) would divide 0 by 0.
  force = fixedRadius > 0 ? std::clamp(length / fixedRadius, 0.0f, 1.0f) : 0;
}

void JoystickInputManager::ReportValues() {
  if (ChangeDirectionAction) ChangeDirectionAction(direction);
  if (ChangeForceAction) ChangeForceAction(force);
  if (ChangeValueAction) ChangeValueAction(direction * force);
}

void JoystickInputManager::PlaceUI() {
  if (engine::RectTransform* base = baseUI.Get()) {
    engine::Vec3 world;
    if (CanvasWorldPoint(*base, {touchCenter.x, touchCenter.y}, world)) {
      const engine::Transform* parent = base->GetParent();
      const engine::Vec3 local = parent != nullptr ? parent->InverseTransformPoint(world) : world;
      base->SetLocalPosition({local.x, local.y, base->GetLocalPosition().z});
    }
  }
  if (engine::RectTransform* knob = joystickUI.Get())
    knob->SetAnchoredPosition({direction.x * force * radius, direction.y * force * radius});
}

void JoystickInputManager::SetBaseActive(bool active) {
  if (engine::RectTransform* base = baseUI.Get()) base->GetEntity().SetActive(active);
}

void JoystickInputManager::Fields(engine::FieldVisitor& visit) {
  visit("touchCenter", touchCenter);
  visit("direction", direction);
  visit("force", force);
  visit("radius", radius);
  visit("fixedRadius", fixedRadius);
  visit("showUI", showUI);
  visit("baseUI", baseUI);
  visit("joystickUI", joystickUI);
  visit("fixedCenter", fixedCenter);
  visit("toVector", toVector);
  visit("dis", dis);
  visit("oldDis", oldDis);
}

}  // namespace kit
