/*
 * Casts a ray each frame into a result buffer whose size is fixed in OnCreate, and answers a
 * surface normal from it. Cast can also be called directly for a fresh result within the frame;
 * GetNormal only reads what the last cast left.
 */
#include "kit/world/raycaster.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/core/transform.h"

namespace kit {

void Raycaster::Fields(engine::FieldVisitor& visit) {
  visit("direction", direction);
  visit("length", length);
  visit("resultSize", resultSize);
  visit("mask", mask);
}

void Raycaster::OnCreate() {
  trans.Reset(&GetTransform());
  results.assign(static_cast<size_t>(std::max(resultSize, 0)), engine::RaycastHit{});
}

void Raycaster::OnUpdate() {
  Cast();
}

engine::Transform& Raycaster::Trans() const {
  engine::Transform* t = trans.Get();
  return t ? *t : GetTransform();
}

bool Raycaster::Cast() {
  // Whole entries, not only the points: a collider kept from an older cast may be gone.
  std::fill(results.begin(), results.end(), engine::RaycastHit{});
  engine::Transform& t = Trans();
  engine::Vec3 worldDirection = t.TransformVector(direction);
  // A zero vector gives the ray no direction, so the cast is skipped; the results are already
  // emptied by then.
  if (results.empty() || glm::dot(worldDirection, worldDirection) == 0) return false;
  engine::Ray ray(t.GetPosition(), worldDirection);
  int hits = engine::Physics::RaycastAll(GetRuntime(), ray, length, mask, results);
  return hits > 0;
}

engine::Vec3 Raycaster::GetNormal() const {
  // Emptied entries have their point at the origin, which is how they are told apart here.
  for (const auto& hit : results)
    if (!engine::NearlyEqual(hit.point, engine::Vec3(0, 0, 0))) return hit.normal;
  return {0, 1, 0};
}

}  // namespace kit
