// Rigidbody: puts its entity (and the colliders on it and on descendants
// without a body of their own) under the physics simulation.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class PhysicsWorld;
struct PhysicsBodyRecord;

// Force and Acceleration act over the next physics step; Impulse and
// VelocityChange change the velocity at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Changes to these fields take effect at the next physics sync or body call.
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  // Moved only by its transform; forces and gravity leave it alone.
  bool isKinematic = false;

  Vec3 GetVelocity() const;
  void SetVelocity(Vec3 velocity);
  // Radians per second, in world space.
  Vec3 GetAngularVelocity() const;
  void SetAngularVelocity(Vec3 velocity);

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // At a world point, so it also turns the body.
  void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  // Falls off linearly from full at the explosion to none at `radius` (radius 0:
  // full everywhere), measured to the nearest point of the body's colliders, where
  // it is applied. `upwardsModifier` lowers the apparent centre, lifting the body.
  void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  // In the physics world now (enabled on an active entity).
  bool IsInWorld() const { return record_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& visit) override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  PhysicsBodyRecord* record_ = nullptr;
  // Kept while out of the world, so a set velocity survives until it joins.
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
};

}  // namespace engine
