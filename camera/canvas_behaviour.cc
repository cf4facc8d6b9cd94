#include "camera/canvas_behaviour.h"

#include "camera/camera_behaviour.h"
#include "framework/library.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic_raycaster.h"

namespace sniper {

void CanvasBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("nDepth", nDepth);
}

void CanvasBehaviour::OnCreate() {
  UIRectBehaviour::OnCreate();
  // Reached lazily through the accessors too; the camera is set up once, and
  // only once the canvas is live (the searches see active objects only).
  if (stepRan_ || !m_entity->IsActiveInHierarchy()) return;
  stepRan_ = true;
  engine::Entity& entity = *m_entity;
  m_canvas = entity.GetComponentInChildren<engine::Canvas>();
  m_camera = entity.GetComponentInChildren<CameraBehaviour>();
  m_graphicRaycaster = entity.GetComponentInChildren<engine::GraphicRaycaster>();
  if (!m_camera) m_camera = MakeCamera();

  CameraBehaviour* camera = m_camera.Get();
  engine::Camera* engineCamera = camera != nullptr ? camera->Get() : nullptr;
  // Set up before the canvas is bound to it, so the canvas is never laid out
  // against the camera's default perspective clip range.
  if (engineCamera != nullptr) SetUpCamera(*engineCamera);
  if (m_canvas && m_canvas->GetWorldCamera() == nullptr && engineCamera != nullptr) {
    // The camera sits inside the canvas's own tree, so the canvas, which places
    // itself at its plane distance in front of the camera, would push the camera
    // (and itself) forward again at every layout. At distance 0 the two stay put;
    // an orthographic view looks the same at any distance.
    m_canvas->SetPlaneDistance(0);
    m_canvas->SetWorldCamera(engineCamera);
    m_canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
  }
}

CameraBehaviour* CanvasBehaviour::MakeCamera() {
  engine::Camera* engineCamera = m_entity->GetComponentInChildren<engine::Camera>();
  if (engineCamera == nullptr) {
    engine::Transform* parent = Transform();
    if (parent == nullptr) parent = &m_entity->GetTransform();
    engine::Entity* made = engine::Entity::Create("Camera", parent);
    engine::Transform& t = made->GetTransform();
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalRotation({1, 0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    engineCamera = made->AddComponent<engine::Camera>();
  }
  return engineCamera->GetEntity().AddComponent<CameraBehaviour>();
}

void CanvasBehaviour::SetUpCamera(engine::Camera& c) {
  c.SetClearFlags(engine::CameraClearFlags::Depth);
  const int layer = LAYER_BASE::UI;
  if (layer < 0)
    engine::Log::Error(
        "CanvasBehaviour: the project has no layer named \"UI\"; its camera draws nothing");
  c.SetCullingMask({layer < 0 ? 0u : static_cast<uint32_t>(LibraryBase::Shift(layer))});
  c.SetDepth(static_cast<float>(nDepth));
  c.SetOrthographic(true);
  c.SetNearClipPlane(-10);
  c.SetFarClipPlane(10);
}

engine::Canvas* CanvasBehaviour::Canvas() {
  if (!stepRan_) RunCreationStep();
  return m_canvas.Get();
}

CameraBehaviour* CanvasBehaviour::Camera() {
  if (!stepRan_) RunCreationStep();
  return m_camera.Get();
}

engine::GraphicRaycaster* CanvasBehaviour::GraphicRaycaster() {
  if (!stepRan_) RunCreationStep();
  return m_graphicRaycaster.Get();
}

}  // namespace sniper
