// CanvasBehaviour: binds an interface canvas to its own orthographic camera
// (found on the canvas or below, or made as a child named "Camera") that draws
// only the UI layer at the canvas's drawing depth.
#pragma once

#include "framework/declare.h"
#include "framework/entity_behaviour.h"
#include "platform/core/object.h"

namespace engine {
class Camera;
class Canvas;
class GraphicRaycaster;
}  // namespace engine

namespace sniper {

class CameraBehaviour;

class CanvasBehaviour : public UIRectBehaviour {
 public:
  engine::Ref<engine::Canvas> m_canvas;
  engine::Ref<CameraBehaviour> m_camera;
  engine::Ref<engine::GraphicRaycaster> m_graphicRaycaster;
  // Cameras of higher depth draw later: UI (10) covers CONTENT_UI (5).
  DEPTH nDepth = DEPTH::NOTHING;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

  engine::Canvas* Canvas();
  CameraBehaviour* Camera();
  engine::GraphicRaycaster* GraphicRaycaster();

 private:
  CameraBehaviour* MakeCamera();
  void SetUpCamera(engine::Camera& camera);
  bool stepRan_ = false;
};

}  // namespace sniper
