// CameraBehaviour: the game's camera component. It wraps the first engine
// camera on its entity or below (the raw camera), finds or creates the rig
// components on demand (move, shake, field of view, distance), and raises
// onChange in the late phase of every frame in which the camera moved, turned
// or zoomed. The camera tagged "MainCamera" becomes the play root's main camera.
#pragma once

#include "camera/tag_camera_transform.h"
#include "framework/entity_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class Camera;
}

namespace sniper {

class TranslateBehaviour;
class VibrateBehaviour;
class FieldOfViewBehaviour;
class ZoomBehaviour;

class CameraBehaviour : public TransformBehaviour {
 public:
  engine::Ref<engine::Camera> m_camera;
  engine::Ref<engine::Transform> m_rawcamera_transform;
  engine::Ref<engine::Entity> m_rawcamera_entity;
  engine::Ref<TranslateBehaviour> m_translate;
  engine::Ref<VibrateBehaviour> m_vibrate;
  engine::Ref<FieldOfViewBehaviour> m_fieldOfView;
  engine::Ref<ZoomBehaviour> m_zoom;
  // The raw camera's state at the end of the previous late step.
  tagCameraTransform m_pre_transform;
  engine::Event<CameraBehaviour*> onChange;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override {}
  void OnStart() override;
  void OnLateUpdate() override;

  // The engine camera (the creation step runs first if it has not).
  engine::Camera* Get();
  engine::Transform* GetRawCameraTransform() { return m_rawcamera_transform.Get(); }
  // The world position of the component's own transform.
  engine::Vec3 GetPosition();

  // The cached rig component; else the first on the entity or below; else a new
  // one on the own entity (the shake: on the raw camera's entity).
  TranslateBehaviour* Translate();
  VibrateBehaviour* Vibrate();
  FieldOfViewBehaviour* FieldOfView();
  ZoomBehaviour* Zoom();

  // A hook the touch capture calls on every move; it does nothing.
  static void Ray(engine::Vec2 point);
  // Told of each camera tagged "MainCamera" as it is created; the play root,
  // which sits above the camera rig, takes it as its main camera.
  static inline void (*mainCameraCreated)(CameraBehaviour& camera) = nullptr;
  // The engine camera's ray through the screen point at depth 0.
  engine::Ray GetRay(engine::Vec2 point);
  // Far clip distance minus near clip distance: the longest shot.
  float Distance();
  // The field-of-view change or the move is running (a missing one is created).
  bool IsAction();
  void Enable(bool enable);
};

}  // namespace sniper
