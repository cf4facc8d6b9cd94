// The play root: knows the main camera, the interface canvas and the scene
// layer. Created with the application root from the template "Application".
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace sniper {

class CameraBehaviour;
class CanvasBehaviour;
class PlayBehaviour;

class PlayBehaviourBase : public engine::Component {
 public:
  static inline engine::Ref<PlayBehaviour> This;

  void OnCreate() override;
  void Fields(engine::FieldVisitor& visit) override;

  // Set by the loader to the copy of the template "Scene".
  engine::Ref<engine::Transform> layerScene;
  // Set by the camera component tagged "MainCamera", or in the authored template.
  engine::Ref<CameraBehaviour> mainCamera;
  // Set by the loader once the interface scene has loaded.
  engine::Ref<CanvasBehaviour> uiCanvas;

 protected:
  PlayBehaviourBase() = default;
};

class PlayBehaviour : public PlayBehaviourBase {};

}  // namespace sniper
