/*
 * Collects the engine camera and the rig components of one entity at creation, then serves them
 * through accessors that search again, or add a component, when a reference is still empty.
 * OnStart stores the camera's placement and field of view, so the first late step has a real state
 * to compare with.
 */
#include "camera/camera_behaviour.h"

#include "camera/field_of_view_behaviour.h"
#include "camera/translate_behaviour.h"
#include "camera/vibrate_behaviour.h"
#include "camera/zoom_behaviour.h"
#include "platform/core/fields.h"
#include "platform/render/camera.h"

namespace sniper {

namespace {

// The cached component wins, then a search from searchRoot, and after a miss a new component on
// addTo. With both entities null the cache stays empty and the result is null, so callers must
// check it.
template <class T>
T* FindOrAdd(engine::Ref<T>& cache, engine::Entity* searchRoot, engine::Entity* addTo) {
  if (cache) return cache.Get();
  T* found = searchRoot != nullptr ? searchRoot->GetComponentInChildren<T>() : nullptr;
  if (found == nullptr && addTo != nullptr) found = addTo->AddComponent<T>();
  cache = found;
  return found;
}

}  // namespace

void CameraBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("onChange", onChange);
}

void CameraBehaviour::OnCreate() {
  TransformBehaviour::OnCreate();
  engine::Entity& entity = *m_entity;
  m_camera = entity.GetComponentInChildren<engine::Camera>();
  m_translate = entity.GetComponentInChildren<TranslateBehaviour>();
  m_vibrate = entity.GetComponentInChildren<VibrateBehaviour>();
  m_fieldOfView = entity.GetComponentInChildren<FieldOfViewBehaviour>();
  m_zoom = entity.GetComponentInChildren<ZoomBehaviour>();
  // The rig references are already filled here, but the raw ones stay empty and mainCameraCreated
  // is not called.
  if (!m_camera) return;
  m_rawcamera_transform = &m_camera->GetTransform();
  m_rawcamera_entity = &m_camera->GetEntity();
  if (mainCameraCreated != nullptr && m_rawcamera_entity->CompareTag("MainCamera"))
    mainCameraCreated(*this);
}

void CameraBehaviour::OnStart() {
  m_pre_transform.Set(m_camera.Get());
}

// Watches the raw camera itself: it is what moves when the rig or the aim turns
// it, and the pivot's own moves carry it along.
void CameraBehaviour::OnLateUpdate() {
  engine::Camera* camera = m_camera.Get();
  if (camera == nullptr) return;
  // Compared before the new state is stored; in the other order the camera would be compared with
  // itself and no move would show.
  if (!m_pre_transform.Contains(camera)) onChange.Invoke(this);
  m_pre_transform.Set(camera);
}

engine::Camera* CameraBehaviour::Get() {
  if (!m_camera) RunCreationStep();
  return m_camera.Get();
}

engine::Vec3 CameraBehaviour::GetPosition() {
  engine::Transform* t = Transform();
  return t != nullptr ? t->GetPosition() : engine::Vec3(0);
}

TranslateBehaviour* CameraBehaviour::Translate() {
  return FindOrAdd(m_translate, _Entity(), _Entity());
}

VibrateBehaviour* CameraBehaviour::Vibrate() {
  // A new shake goes on the raw camera's entity. When that is a child, its random offsets stay
  // apart from the transform that Translate moves.
  engine::Entity* raw = m_rawcamera_entity ? m_rawcamera_entity.Get() : _Entity();
  return FindOrAdd(m_vibrate, _Entity(), raw);
}

FieldOfViewBehaviour* CameraBehaviour::FieldOfView() {
  return FindOrAdd(m_fieldOfView, _Entity(), _Entity());
}

ZoomBehaviour* CameraBehaviour::Zoom() {
  return FindOrAdd(m_zoom, _Entity(), _Entity());
}

void CameraBehaviour::Ray(engine::Vec2) {}

engine::Ray CameraBehaviour::GetRay(engine::Vec2 point) {
  engine::Camera* camera = Get();
  return camera != nullptr ? camera->ScreenPointToRay(engine::Vec3(point, 0)) : engine::Ray();
}

float CameraBehaviour::Distance() {
  engine::Camera* camera = Get();
  return camera != nullptr ? camera->GetFarClipPlane() - camera->GetNearClipPlane() : 0;
}

bool CameraBehaviour::IsAction() {
  // The shake and the zoom do not count as an action here.
  FieldOfViewBehaviour* fov = FieldOfView();
  TranslateBehaviour* move = Translate();
  return (fov != nullptr && fov->IsAction()) || (move != nullptr && move->IsAction());
}

void CameraBehaviour::Enable(bool enable) {
  if (IsEnabled() != enable) SetEnabled(enable);
}

}  // namespace sniper
