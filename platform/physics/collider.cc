/*
 * Enters and leaves the physics world with the component's enabled state and describes each shape
 * as plain data. The world builds Bullet shapes from what Shape() returns. It also sets and clears
 * world_, so calls made while the collider is outside answer false or null.
 */
#include "platform/physics/collider.h"

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
  if (world_) world_->Remove(*this);
}

void Collider::OnEnable() {
  GetRuntime().Service<PhysicsWorld>().Add(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(*this);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  return world_ && world_->RaycastCollider(*this, ray, hit, maxDistance);
}

Rigidbody* Collider::GetAttachedRigidbody() const {
  return world_ ? world_->AttachedBody(*this) : nullptr;
}

void Collider::Fields(FieldVisitor& visit) {
  visit("isTrigger", isTrigger);
  visit("center", center);
}

// The physics world compares the fields of box, sphere and capsule colliders directly to notice
// edits, so a field added to Shape() must be added to its SameShape test as well.
ColliderShape BoxCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

void BoxCollider::Fields(FieldVisitor& visit) {
  Collider::Fields(visit);
  visit("size", size);
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

void SphereCollider::Fields(FieldVisitor& visit) {
  Collider::Fields(visit);
  visit("radius", radius);
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}

void CapsuleCollider::Fields(FieldVisitor& visit) {
  Collider::Fields(visit);
  visit("radius", radius);
  visit("height", height);
  visit("direction", direction);
}

}  // namespace engine
