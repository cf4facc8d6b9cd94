// The coordinate conversions through an engine camera; those through the camera
// rig's components live in the spine, which knows their types.
#include "framework/library.h"
#include "platform/render/camera.h"

namespace sniper {

engine::Vec2 LibraryBase::WorldToScreenPoint(const engine::Camera* camera, engine::Vec3 point) {
  if (!engine::Alive(camera)) return {};
  const engine::Vec3 s = camera->WorldToScreenPoint(point);
  return {s.x, s.y};
}

engine::Vec3 LibraryBase::ScreenToWorldPoint(const engine::Camera* camera, engine::Vec3 point) {
  return engine::Alive(camera) ? camera->ScreenToWorldPoint(point) : engine::Vec3{};
}

}  // namespace sniper
