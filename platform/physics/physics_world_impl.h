// What the physics world keeps for each component it holds, and the Bullet world
// behind it: shared by the world's units (physics_world.cc: records, joining and
// leaving, body calls; physics_world_sync.cc: sync and step;
// physics_world_queries.cc: rays and overlaps). Not for use outside them.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/core/entity.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/ray_shapes.h"

namespace engine {

// ---------------------------------------------------------------------------
// Records: what the world keeps for each component it holds.
// ---------------------------------------------------------------------------
struct PhysicsBodyRecord;
struct PhysicsJointRecord;

// The collider types whose description the per-query sync reads straight from
// their fields; any other type is asked through Shape().
enum class ColliderType { Other, Box, Sphere, Capsule };

struct PhysicsColliderRecord {
  Collider* collider = nullptr;
  ColliderType type = ColliderType::Other;
  // The shape as built, from the collider's description at the entity's world scale.
  ColliderShape desc;
  Vec3 scale{0, 0, 0};
  bool trigger = false;
  std::unique_ptr<btConvexShape> shape;
  // The same shape for the exact ray tests; Kind::None leaves rays to GJK.
  RayShape ray;
  // In a body's compound shape, or a standalone object of its own; neither
  // until the next sync places it.
  bool attached = false;
  PhysicsBodyRecord* owner = nullptr;
  std::unique_ptr<btCollisionObject> object;
  btTransform local = btTransform::getIdentity();  // in the owner's space
  Vec3 pos{0, 0, 0};
  Quat rot{1, 0, 0, 0};
  bool placed = false;
  // The transform's world stamp at the last sync that looked at it.
  uint64_t stamp = ~uint64_t{0};
  // The standalone object's pose is set but Bullet's broadphase still holds its
  // old bounds (Impl::staleColliders).
  bool staleBounds = false;
};

struct PhysicsBodyRecord {
  Rigidbody* body = nullptr;
  const Entity* entity = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<PhysicsColliderRecord*> members;
  std::vector<PhysicsJointRecord*> joints;
  bool inWorld = false;
  bool rebuild = true;
  // Settings as applied.
  float mass = 1;
  bool kinematic = false;
  Vec3 appliedGravity{0, 0, 0};
  float drag = -1, angularDrag = -1, dampingStep = -1;
  // The pose last pushed to or read from Bullet, as the transform reports it.
  Vec3 pos{0, 0, 0};
  Quat rot{1, 0, 0, 0};
  uint64_t stamp = ~uint64_t{0};  // the transform's world stamp when last looked at
  int depth = 0;
  // As for a collider: the pose is set, the broadphase bounds are not (Impl::staleBodies).
  bool staleBounds = false;
};

struct PhysicsJointRecord {
  CharacterJoint* joint = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  PhysicsBodyRecord* a = nullptr;
  PhysicsBodyRecord* b = nullptr;  // null: the world
  Rigidbody* formedWith = nullptr;
  Vec3 anchor{0}, axis{0}, swingAxis{0};
  float low = 0, high = 0, swing1 = 0, swing2 = 0;
  bool warned = false;
};

enum ObjectKind { kStandaloneObject = 1, kBodyObject = 2 };

constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-4f;
constexpr float kRayPad = 0.05f;

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform Pose(Vec3 p, Quat q) {
  return btTransform(ToBt(q), ToBt(p));
}

// Entry and exit distances of a ray through an axis-aligned box, within [0, length].
inline bool RayThroughBox(const btVector3& origin, const btVector3& invDir, const btVector3& mn,
                          const btVector3& mx, float length, float& enter, float& exit) {
  float t0 = 0, t1 = length;
  for (int i = 0; i < 3; ++i) {
    float a = (mn[i] - origin[i]) * invDir[i];
    float b = (mx[i] - origin[i]) * invDir[i];
    if (a > b) std::swap(a, b);
    // A ray parallel to a slab and outside it yields NaN or an empty range.
    if (std::isnan(a) || std::isnan(b)) {
      if (origin[i] < mn[i] || origin[i] > mx[i]) return false;
      continue;
    }
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  enter = t0;
  exit = t1;
  return true;
}

inline bool AabbsOverlap(const btVector3& amin, const btVector3& amax, const btVector3& bmin,
                         const btVector3& bmax) {
  return amin.x() <= bmax.x() && amax.x() >= bmin.x() && amin.y() <= bmax.y() &&
         amax.y() >= bmin.y() && amin.z() <= bmax.z() && amax.z() >= bmin.z();
}

// The nearest hit of one convex ray test.
struct SingleRayResult : btCollisionWorld::RayResultCallback {
  SingleRayResult() { m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }
  void Reset() {
    m_closestHitFraction = 1;
    m_collisionObject = nullptr;
    found = false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    found = true;
    return r.m_hitFraction;
  }
  bool found = false;
  btVector3 normal{0, 0, 0};
};

// ---------------------------------------------------------------------------
// The Bullet world.
// ---------------------------------------------------------------------------
struct PhysicsWorld::Impl {
  Impl() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Every body is a compound: the compound-against-compound algorithm builds a
    // hashed pair cache for each new contact pair, the plain compound one does not.
    dispatcher.registerCollisionCreateFunc(
        COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
        config.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
    // Sleeping and static objects keep their bounds; the world updates the rest.
    world.setForceUpdateAllAabbs(false);
    stack.reserve(256);
    // A step after a reset of a few hundred ragdoll bones finds no list to grow.
    staleColliders.reserve(256);
    staleBodies.reserve(256);
  }

  // Bullet's own pools start far larger than a stage needs, and laying them out
  // costs a start-up its pages; pairs beyond them come from the recycled blocks.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  Vec3 gravity{0, -9.81f, 0};

  std::vector<std::unique_ptr<PhysicsColliderRecord>> colliders;
  std::vector<std::unique_ptr<PhysicsBodyRecord>> bodies;
  std::vector<std::unique_ptr<PhysicsJointRecord>> joints;
  std::unordered_map<const Entity*, PhysicsBodyRecord*> bodyByEntity;
  std::vector<PhysicsBodyRecord*> writeOrder;
  std::vector<const btDbvtNode*> stack;
  float lastStep = 0.02f;

  // Moving an object in Bullet's broadphase is most of what placing it costs, and
  // only a step with a dynamic body reads the broadphase: moved objects wait here
  // until one does, and the queries test them by their own bounds meanwhile (one by
  // one, so beyond kMostStale of them a query brings the broadphase up to date first).
  static constexpr size_t kMostStale = 64;
  std::vector<PhysicsColliderRecord*> staleColliders;
  std::vector<PhysicsBodyRecord*> staleBodies;
  void MarkStale(PhysicsColliderRecord& c) {
    if (c.staleBounds) return;
    c.staleBounds = true;
    staleColliders.push_back(&c);
  }
  void MarkStale(PhysicsBodyRecord& b) {
    if (b.staleBounds) return;
    b.staleBounds = true;
    staleBodies.push_back(&b);
  }
  void Forget(PhysicsColliderRecord& c) {
    if (c.staleBounds) std::erase(staleColliders, &c);
  }
  void Forget(PhysicsBodyRecord& b) {
    if (b.staleBounds) std::erase(staleBodies, &b);
  }
  // Brings Bullet's broadphase up to every pose set since the last time.
  void UpdateStaleBounds() {
    for (PhysicsColliderRecord* c : staleColliders) {
      if (c->object) world.updateSingleAabb(c->object.get());
      c->staleBounds = false;
    }
    for (PhysicsBodyRecord* b : staleBodies) {
      if (b->inWorld) world.updateSingleAabb(b->rb.get());
      b->staleBounds = false;
    }
    staleColliders.clear();
    staleBodies.clear();
  }
  // A body Bullet would move (or a joint, which warns until it has one): without
  // either a step changes nothing, and the queries sync for themselves.
  bool NeedsStep() const {
    if (!joints.empty()) return true;
    for (const auto& b : bodies)
      if (!b->body->isKinematic) return true;
    return false;
  }

  PhysicsBodyRecord* OwnerOf(const Entity& e) const {
    for (const Entity* x = &e; x != nullptr; x = x->GetParent()) {
      auto it = bodyByEntity.find(x);
      if (it != bodyByEntity.end()) return it->second;
    }
    return nullptr;
  }

  // The world pose of a collider's shape.
  btTransform ShapePose(const PhysicsColliderRecord& c) const {
    if (c.owner) return c.owner->rb->getWorldTransform() * c.local;
    return c.object ? c.object->getWorldTransform() : Pose(c.pos, c.rot);
  }

  bool Accepts(const PhysicsColliderRecord& c, LayerMask mask, QueryTriggers triggers) const {
    if (!c.shape || !c.attached) return false;
    if (triggers == QueryTriggers::Ignore && c.trigger) return false;
    return mask.Contains(c.collider->GetEntity().GetLayer());
  }

  // Calls fn(record) for every collider of every object whose bounds pass `overlaps`
  // (a test on an axis-aligned box); stops when fn answers false. Objects whose
  // broadphase bounds are stale are tested by the bounds of their pose now.
  template <class Test, class Fn>
  void ForEachCandidate(Test&& overlaps, Fn&& fn) {
    if (staleColliders.size() + staleBodies.size() > kMostStale) UpdateStaleBounds();
    for (btDbvt* set : {&broadphase.m_sets[0], &broadphase.m_sets[1]}) {
      if (set->m_root == nullptr) continue;
      stack.clear();
      stack.push_back(set->m_root);
      while (!stack.empty()) {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        if (!overlaps(node->volume.Mins(), node->volume.Maxs())) continue;
        if (node->isinternal()) {
          stack.push_back(node->childs[0]);
          stack.push_back(node->childs[1]);
          continue;
        }
        auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kStandaloneObject) {
          auto& c = *static_cast<PhysicsColliderRecord*>(object->getUserPointer());
          if (!c.staleBounds && !fn(c)) return;
        } else if (object->getUserIndex() == kBodyObject) {
          auto* body = static_cast<PhysicsBodyRecord*>(object->getUserPointer());
          if (body->staleBounds) continue;
          for (PhysicsColliderRecord* m : body->members)
            if (!fn(*m)) return;
        }
      }
    }
    btVector3 mn, mx;
    for (PhysicsColliderRecord* c : staleColliders) {
      if (!c->object) continue;  // in a body now, or out of the world
      c->shape->getAabb(c->object->getWorldTransform(), mn, mx);
      if (overlaps(mn, mx) && !fn(*c)) return;
    }
    for (PhysicsBodyRecord* b : staleBodies) {
      if (!b->inWorld) continue;
      b->rb->getCollisionShape()->getAabb(b->rb->getWorldTransform(), mn, mx);
      if (!overlaps(mn, mx)) continue;
      for (PhysicsColliderRecord* m : b->members)
        if (!fn(*m)) return;
    }
  }

  // Casts against one collider; on a hit fills distance and normal.
  bool RayAgainst(const PhysicsColliderRecord& c, const btVector3& origin, const btVector3& dir,
                  const btVector3& invDir, float length, float& distance, btVector3& normal) {
    btTransform wt = ShapePose(c);
    if (c.ray.kind != RayShape::Kind::None) {
      const btMatrix3x3& basis = wt.getBasis();
      Vec3 n;
      if (!RayAgainstShape(c.ray, FromBt(wt.invXform(origin)), FromBt(dir * basis), length,
                           distance, n))
        return false;
      normal = basis * ToBt(n);
      return true;
    }
    return RayByGjk(c, wt, origin, dir, invDir, length, distance, normal);
  }

  // The general cast, for shapes the exact tests do not cover.
  bool RayByGjk(const PhysicsColliderRecord& c, const btTransform& wt, const btVector3& origin,
                const btVector3& dir, const btVector3& invDir, float length, float& distance,
                btVector3& normal) {
    btVector3 mn, mx;
    c.shape->getAabb(wt, mn, mx);
    float enter, exit;
    if (!RayThroughBox(origin, invDir, mn, mx, length, enter, exit)) return false;
    // Cast only the piece of the ray near the shape: long rays lose precision. The
    // piece starts before the bounds, so a ray from outside still starts outside.
    float a = enter > 0 ? std::max(0.0f, enter - kRayPad) : 0.0f;
    float b = std::min(length, exit + kRayPad);
    if (b <= a) return false;
    btVector3 from = origin + dir * a, to = origin + dir * b;
    btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    btCollisionObject* object =
        c.owner ? static_cast<btCollisionObject*>(c.owner->rb.get()) : c.object.get();
    result.Reset();
    btCollisionWorld::rayTestSingle(fromT, toT, object, c.shape.get(), wt, result);
    if (!result.found) return false;
    distance = a + result.m_closestHitFraction * (b - a);
    if (distance > length) return false;
    normal = result.normal.fuzzyZero() ? -dir : result.normal.normalized();
    return true;
  }

  int Overlap(const btConvexShape& query, const btTransform& pose, std::span<Collider*> buffer,
              LayerMask mask, QueryTriggers triggers) {
    if (buffer.empty()) return 0;
    btVector3 qmin, qmax;
    query.getAabb(pose, qmin, qmax);
    size_t count = 0;
    ForEachCandidate(
        [&](const btVector3& mn, const btVector3& mx) { return AabbsOverlap(mn, mx, qmin, qmax); },
        [&](PhysicsColliderRecord& c) {
          if (!Accepts(c, mask, triggers)) return true;
          btTransform wt = ShapePose(c);
          btVector3 mn, mx;
          c.shape->getAabb(wt, mn, mx);
          if (!AabbsOverlap(mn, mx, qmin, qmax)) return true;
          btGjkEpaSolver2::sResults r;
          bool touching = btGjkEpaSolver2::Penetration(&query, pose, c.shape.get(), wt,
                                                       wt.getOrigin() - pose.getOrigin(), r) ||
                          r.status == btGjkEpaSolver2::sResults::EPA_Failed;
          if (touching) buffer[count++] = c.collider;
          return count < buffer.size();
        });
    return static_cast<int>(count);
  }

  // The four passes of a sync, in order. With `all`, every placement is read
  // again; otherwise only those whose transform's world stamp moved, and none
  // when `still` (no transform changed anywhere since the last sync).
  void SyncBodies(bool all, bool still);
  void SyncColliders(bool all, bool still);
  void SyncCollider(PhysicsColliderRecord& c, bool all);
  // Whether records came or went since the last sync, and the transform change
  // count it saw.
  bool membershipChanged = true;
  uint64_t syncedChanges = ~uint64_t{0};
  uint64_t placementReads = 0;
  void RebuildBodies();
  void SyncJoints();

  SingleRayResult result;
};

inline void Unform(btDiscreteDynamicsWorld& world, PhysicsJointRecord& j) {
  if (!j.constraint) return;
  world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  if (j.a) std::erase(j.a->joints, &j);
  if (j.b) std::erase(j.b->joints, &j);
  j.a = j.b = nullptr;
  j.formedWith = nullptr;
}

// Takes the collider out of its compound or out of the world; the next sync places it again.
inline void Detach(btDiscreteDynamicsWorld& world, PhysicsColliderRecord& c) {
  if (c.owner) {
    PhysicsBodyRecord& o = *c.owner;
    std::erase(o.members, &c);
    if (o.inWorld) {
      world.removeRigidBody(o.rb.get());
      o.inWorld = false;
    }
    if (o.compound && c.shape) o.compound->removeChildShape(c.shape.get());
    o.rebuild = true;
    c.owner = nullptr;
  }
  if (c.object) {
    world.removeCollisionObject(c.object.get());
    c.object.reset();
  }
  c.attached = false;
}

}  // namespace engine
