// The camera state the camera component compares frame to frame: a world
// placement, and with it the field of view.
#pragma once

#include "platform/core/math.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace sniper {

struct tagTransform {
  engine::Vec3 position{0, 0, 0};
  engine::Quat rotation{1, 0, 0, 0};

  // The transform's world position and rotation; none: nothing.
  void Set(const engine::Transform* transform);
  // Both within the engine's tolerances of the stored ones; none: false.
  bool Contains(const engine::Transform* transform) const;
};

struct tagCameraTransform : tagTransform {
  float fieldOfView = 0;

  // The transform defaults to the camera's own. No camera: nothing.
  void Set(const engine::Camera* camera, const engine::Transform* transform = nullptr);
  // The field of view exactly the stored one and the placement contained. No camera: false.
  bool Contains(const engine::Camera* camera, const engine::Transform* transform = nullptr) const;
};

}  // namespace sniper
