/*
 * Queries the physics world each frame for colliders in a box or sphere and reports them through
 * events. OnUpdate has the query fill a raw buffer, copies it into references, then invokes one
 * event per collider found, or the empty event. OnCreate must run first, as it sizes both buffers.
 * The point tests at the end read only the transform and the box settings, not the query's
 * results.
 */
#include "kit/world/collision_detector.h"

#include <algorithm>
#include <span>

#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_world.h"

namespace kit {

void CollisionDetector::Fields(engine::FieldVisitor& visit) {
  visit("OnDetectCollision", OnDetectCollision);
  visit("OnDetectNothing", OnDetectNothing);
  visit("shape", shape);
  visit("centerOffset", centerOffset);
  visit("size", size);
  visit("layerMask", layerMask);
  visit("radius", radius);
  visit("resultLength", resultLength);
  visit("detectPlayer", detectPlayer);
}

void CollisionDetector::OnCreate() {
  trans.Reset(&GetTransform());
  // A negative resultLength counts as zero. Both vectors get the same size, which the index loop
  // in OnUpdate relies on.
  size_t capacity = static_cast<size_t>(std::max(resultLength, 0));
  collisionResults.assign(capacity, nullptr);
  queryBuffer.assign(capacity, nullptr);
  detectPlayer = false;
}

engine::Transform& CollisionDetector::Trans() const {
  engine::Transform* t = trans.Get();
  return t ? *t : GetTransform();
}

void CollisionDetector::OnUpdate() {
  // Emptied before the query, so that slots it does not fill cannot show colliders from the frame
  // before.
  for (auto& entry : collisionResults) entry.Reset();
  std::fill(queryBuffer.begin(), queryBuffer.end(), nullptr);

  engine::Transform& t = Trans();
  std::span<engine::Collider*> buffer(queryBuffer);
  int found = 0;
  if (shape == CollisionDetectorShape::Box) {
    engine::Vec3 center = t.TransformPoint(centerOffset);
    // A mirrored entity has a negative scale; the box is as large either way.
    engine::Vec3 halfExtents = glm::abs(t.GetLossyScale() * size) * 0.5f;
    found = engine::Physics::OverlapBox(GetRuntime(), center, halfExtents, t.GetRotation(), buffer,
                                        layerMask);
  } else if (shape == CollisionDetectorShape::Sphere) {
    engine::Vec3 center = t.TransformPoint(centerOffset);
    float worldRadius = std::abs(radius * t.GetLossyScale().x);
    found = engine::Physics::OverlapSphere(GetRuntime(), center, worldRadius, buffer, layerMask);
  }
  for (size_t i = 0; i < queryBuffer.size(); ++i) collisionResults[i].Reset(queryBuffer[i]);

  bool detected = found > 0;
  detectedCollision = detected;
  // A shape value that is neither box nor sphere runs no query and ends up here as well.
  if (!detected) {
    OnDetectNothing.Invoke();
    detectPlayer = false;
    return;
  }
  // Reads the references, not the raw buffer, because a listener can change things midway: if it
  // calls Clear, the remaining entries are empty and are skipped.
  for (const auto& entry : collisionResults) {
    engine::Collider* collider = entry.Get();
    if (collider == nullptr) continue;
    OnDetectCollision.Invoke(&collider->GetEntity());
    // Set after the event, so the first listener still sees the value left by the previous frame.
    detectPlayer = true;
  }
}

void CollisionDetector::Clear() {
  detectedCollision = false;
  for (auto& entry : collisionResults) entry.Reset();
}

int CollisionDetector::GetListenerNumber(const engine::EventBase& event) {
  return static_cast<int>(event.ListenerCount());
}

// With position x 10, offset 1, scale 2 and size 3 the centre is 11 and the half extent 3, so x
// passes from 8 to 14.
bool CollisionDetector::CheckInsideDetector(engine::Vec3 pos, bool checkX, bool checkY,
                                            bool checkZ) const {
  const engine::Transform& t = Trans();
  engine::Vec3 center = t.GetPosition() + centerOffset;
  engine::Vec3 halfExtent = t.GetLossyScale() * size * 0.5f;
  const bool check[3] = {checkX, checkY, checkZ};
  for (int axis = 0; axis < 3; ++axis) {
    if (!check[axis]) continue;
    if (pos[axis] < center[axis] - halfExtent[axis] || pos[axis] > center[axis] + halfExtent[axis])
      return false;
  }
  return true;
}

bool CollisionDetector::PointInOABB(engine::Vec3 point, const engine::BoxCollider& box) {
  engine::Vec3 local = box.GetTransform().InverseTransformPoint(point);
  engine::Vec3 distance = glm::abs(local - box.center);
  engine::Vec3 half = box.size * 0.5f;
  return distance.x < half.x && distance.y < half.y && distance.z < half.z;
}

bool CollisionDetector::PointInOABB(engine::Vec3 point, bool checkX, bool checkY,
                                    bool checkZ) const {
  // Taking off centerOffset puts the box's centre at zero, so each axis is compared with plus and
  // minus half the size; scale is already undone by the inverse transform.
  engine::Vec3 local = Trans().InverseTransformPoint(point) - centerOffset;
  engine::Vec3 half = size * 0.5f;
  const bool check[3] = {checkX, checkY, checkZ};
  for (int axis = 0; axis < 3; ++axis) {
    if (!check[axis]) continue;
    if (local[axis] < -half[axis] || local[axis] > half[axis]) return false;
  }
  return true;
}

}  // namespace kit
