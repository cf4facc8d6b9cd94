// The physics world of a runtime (a service): colliders, rigid bodies and joints
// simulated on Bullet at the fixed physics step, and the ray and overlap queries.
// Transforms are pushed into the world before every step and every query, so a
// query sees entities where they stand now; each step writes the poses of the
// dynamic bodies back to their transforms. Without a dynamic body a step does
// nothing, and Bullet's broadphase hears of moved objects only before a step
// that has one; the queries read the records' own poses.
#pragma once

#include <limits>
#include <memory>
#include <span>

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/runtime.h"
#include "platform/physics/rigidbody.h"

namespace engine {

class Collider;
class CharacterJoint;
class Transform;

// Whether queries see trigger colliders.
enum class QueryTriggers { Collide, Ignore };

inline constexpr LayerMask kAllLayers{0xFFFFFFFFu};
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
  // The body the collider moves with, or null.
  Rigidbody* rigidbody = nullptr;
  // The body's transform when there is one, else the collider's.
  Transform* transform = nullptr;
};

class PhysicsWorld : public Subsystem {
 public:
  SubsystemOrder Order() const override { return SubsystemOrder::Physics; }
  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec3 GetGravity() const;
  void SetGravity(Vec3 gravity);

  // The frame's sync before a step; none while no step has anything to move.
  void SyncPhysics(Runtime&) override;
  void StepPhysics(Runtime&, float dt) override { Step(dt); }

  // Pushes every collider's and body's transform (and changed settings) into the
  // world. Queries and steps do it themselves.
  void Sync();
  // Brings one collider up to date for a query against it alone (the whole
  // world when other records could move with it).
  void SyncOne(Collider& collider);
  // How many collider and body placements the syncs have read again so far
  // (those whose transform moved), for tests and benchmarks.
  uint64_t PlacementReads() const;
  // Exactly one step of `dt` seconds, then the dynamic bodies' poses are written
  // to their transforms, parents before children; nothing without a dynamic body.
  void Step(float dt);

  // Queries. Rays are half-lines from `ray.origin`; a ray that starts inside a
  // collider does not hit it. None of them allocates memory.
  // The closest hit.
  bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit,
               QueryTriggers triggers = QueryTriggers::Collide);
  // Up to buffer.size() hits in no particular order, one per collider; answers
  // how many were written.
  int RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, std::span<RaycastHit> buffer,
                 QueryTriggers triggers = QueryTriggers::Collide);
  // The colliders touching an oriented box (centre, half extents, rotation) or a
  // sphere, up to buffer.size() of them in no particular order.
  int OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::span<Collider*> buffer,
                 LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  int OverlapSphere(Vec3 center, float radius, std::span<Collider*> buffer,
                    LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  // Against one collider, whatever its layer or trigger flag.
  bool RaycastCollider(Collider& collider, const Ray& ray, RaycastHit& hit, float maxDistance);

  // What the world holds now (for tests and diagnostics).
  int ColliderCount() const;
  int BodyCount() const;
  int FormedJointCount() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterJoint;
  struct Impl;

  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);
  void Add(CharacterJoint& j);
  void Remove(CharacterJoint& j);
  bool IsFormed(const CharacterJoint& j) const;
  Rigidbody* AttachedBody(const Collider& c) const;

  Vec3 GetVelocity(const Rigidbody& b) const;
  void SetVelocity(Rigidbody& b, Vec3 v);
  Vec3 GetAngularVelocity(const Rigidbody& b) const;
  void SetAngularVelocity(Rigidbody& b, Vec3 v);
  void AddForceAtPosition(Rigidbody& b, Vec3 force, const Vec3* position, ForceMode mode);
  void AddExplosionForce(Rigidbody& b, float force, Vec3 position, float radius,
                         float upwardsModifier, ForceMode mode);
  void AddTorque(Rigidbody& b, Vec3 torque, ForceMode mode);
  void SetSleeping(Rigidbody& b, bool sleeping);
  bool IsSleeping(const Rigidbody& b) const;

  Runtime& runtime_;
  std::unique_ptr<Impl> impl_;
};

// Shortcuts to the runtime's physics world.
struct Physics {
  static bool Raycast(Runtime& rt, const Ray& ray, float maxDistance, LayerMask mask,
                      RaycastHit& hit, QueryTriggers triggers = QueryTriggers::Collide) {
    return rt.Service<PhysicsWorld>().Raycast(ray, maxDistance, mask, hit, triggers);
  }
  static int RaycastAll(Runtime& rt, const Ray& ray, float maxDistance, LayerMask mask,
                        std::span<RaycastHit> buffer,
                        QueryTriggers triggers = QueryTriggers::Collide) {
    return rt.Service<PhysicsWorld>().RaycastAll(ray, maxDistance, mask, buffer, triggers);
  }
  static int OverlapBox(Runtime& rt, Vec3 center, Vec3 halfExtents, Quat rotation,
                        std::span<Collider*> buffer, LayerMask mask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide) {
    return rt.Service<PhysicsWorld>().OverlapBox(center, halfExtents, rotation, buffer, mask,
                                                 triggers);
  }
  static int OverlapSphere(Runtime& rt, Vec3 center, float radius, std::span<Collider*> buffer,
                           LayerMask mask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Collide) {
    return rt.Service<PhysicsWorld>().OverlapSphere(center, radius, buffer, mask, triggers);
  }
};

}  // namespace engine
