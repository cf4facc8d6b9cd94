// Billboard: keeps a world-space element (a label, an icon over a character)
// turned the way the main camera looks, so it reads face-on; it takes the
// camera's orientation rather than pointing at the camera's position.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Transform;
}  // namespace engine

namespace kit {

class Billboard : public engine::Component {
 public:
  void OnCreate() override;
  void OnLateUpdate() override;

  // The cached main camera's transform, shared by every billboard; empty while none is found.
  static engine::Transform* MainCamera() { return mainCamera.Get(); }

 private:
  // Looks the scene's main camera up when none is cached or the cached one is gone.
  void FindMainCamera();

  engine::Ref<engine::Transform> trans;
  static inline engine::Ref<engine::Transform> mainCamera;
};

}  // namespace kit
