// Colliders: the shapes an entity takes part in physics and queries with. A
// collider's layer is its entity's layer, read at query time.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct PhysicsColliderRecord;
struct RaycastHit;

// What a collider asks the physics world to build, in the entity's local units
// (the world scale is applied by the physics world).
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};   // box
  float radius = 0.5f;  // sphere, capsule
  float height = 2;     // capsule, caps included
  int direction = 1;    // capsule axis: 0 X, 1 Y, 2 Z
  bool operator==(const ColliderShape&) const = default;
};

// A collider on an entity without a rigid body (here or on an ancestor) is a
// static object; otherwise it is part of the nearest such body. A trigger takes
// part in queries only and never pushes anything.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center{0, 0, 0};

  virtual ColliderShape Shape() const = 0;

  // Against this collider alone, whatever its layer or trigger flag; false
  // while it is not in the physics world (disabled or inactive).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance);
  // The body this collider moves with: the nearest active rigid body on its
  // entity or an ancestor, or null.
  Rigidbody* GetAttachedRigidbody() const;
  // In the physics world now (enabled on an active entity).
  bool IsInWorld() const { return record_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& visit) override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  PhysicsColliderRecord* record_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};

  ColliderShape Shape() const override;
  void Fields(FieldVisitor& visit) override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  ColliderShape Shape() const override;
  void Fields(FieldVisitor& visit) override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  // End to end, caps included.
  float height = 2;
  // 0 X, 1 Y, 2 Z.
  int direction = 1;

  ColliderShape Shape() const override;
  void Fields(FieldVisitor& visit) override;
};

}  // namespace engine
