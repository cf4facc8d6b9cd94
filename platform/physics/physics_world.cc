/*
 * Keeps a Bullet world in step with the engine's entities. Components join as records, and a sync
 * builds or updates the Bullet objects from them before steps and queries: bodies, colliders,
 * rebuilt bodies, then joints. Step syncs, advances Bullet once and writes the poses of awake
 * dynamic bodies back to their transforms. Ray and overlap queries walk Bullet's broadphase trees
 * for candidates and then test each collider's own shape. The records hold raw pointers to one
 * another, so constraints and shapes must be unlinked before a record is freed.
 */
#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/ray_shapes.h"
#include "platform/physics/rigidbody.h"

namespace engine {

// ---------------------------------------------------------------------------
// Records: what the world keeps for each component it holds.
// ---------------------------------------------------------------------------
struct PhysicsBodyRecord;
struct PhysicsJointRecord;

// The collider types whose description the per-query sync reads straight from
// their fields; any other type is asked through Shape().
enum class ColliderType { Other, Box, Sphere, Capsule };

// One collider's standing in the world. A non-trigger collider under a body is a child of that
// body's compound (owner set, object null); otherwise it has a static object of its own (object
// set, owner null). `attached` says that one of the two holds.
struct PhysicsColliderRecord {
  Collider* collider = nullptr;
  ColliderType type = ColliderType::Other;
  // The shape as built, from the collider's description at the entity's world scale.
  ColliderShape desc;
  Vec3 scale{0, 0, 0};
  bool trigger = false;
  // Bullet keeps raw pointers to this shape, in a compound or in `object`, so it may be replaced
  // only after Detach has ended those uses.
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
};

// One rigid body's Bullet side and what was last applied to it. The component's public fields can
// be written at any time without notice, so SyncBodies compares them with these copies and passes
// on the differences.
struct PhysicsBodyRecord {
  Rigidbody* body = nullptr;
  const Entity* entity = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<PhysicsColliderRecord*> members;
  std::vector<PhysicsJointRecord*> joints;
  bool inWorld = false;
  // Set when the members, a shape, the mass or the kind change; RebuildBodies then takes the body
  // out, refits it and adds it again. It starts true, which is how a new body first enters the
  // world.
  bool rebuild = true;
  // Settings as applied.
  float mass = 1;
  bool kinematic = false;
  Vec3 appliedGravity{0, 0, 0};
  // No real step length is -1, so the first sync finds a difference and sets the damping.
  float drag = -1, angularDrag = -1, dampingStep = -1;
  // The pose last pushed to or read from Bullet, as the transform reports it.
  Vec3 pos{0, 0, 0};
  Quat rot{1, 0, 0, 0};
  uint64_t stamp = ~uint64_t{0};  // the transform's world stamp when last looked at
  int depth = 0;
};

// A joint's settings as it was last formed with. While the constraint exists, the record is listed
// in a->joints and, for a joint of two bodies, in b->joints.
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

namespace {

// Stored as a Bullet object's user index to tell which record type its user pointer leads to;
// ForEachCandidate chooses its cast by it.
enum ObjectKind { kStandaloneObject = 1, kBodyObject = 2 };

constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-4f;
constexpr float kRayPad = 0.05f;

btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
btTransform Pose(Vec3 p, Quat q) {
  return btTransform(ToBt(q), ToBt(p));
}

// Bullet's allocations go through operator new, so the engine's allocation
// accounting (and tools that hook it) sees the physics world too. Blocks up to
// 64 KiB are kept on free lists by power-of-two size once Bullet lets them go:
// every new contact pair of two compound bodies makes and drops a handful of
// small objects, and a ragdoll in motion would otherwise allocate each step.
namespace {

// A block is this header followed by the bytes Bullet sees. The header's first byte names the size
// class, so BulletFree can find the right list without being told a size.
constexpr size_t kPoolHeader = 16;  // keeps Bullet's own alignment arithmetic whole
constexpr int kPoolClasses = 13;    // 16 bytes .. 64 KiB
constexpr unsigned char kUnpooled = 0xff;

struct BulletPool {
  std::mutex lock;
  void* free[kPoolClasses] = {};
};

BulletPool& Pool() {
  static BulletPool* pool = new BulletPool;  // outlives every world, at exit too
  return *pool;
}

// Returns the smallest class that holds `size`: 16 gives class 0, 17 gives class 1 (32 bytes),
// 65536 gives class 12, and 65537 gives -1, which sends the request to plain operator new.
int PoolClass(size_t size) {
  size_t block = 16;
  for (int k = 0; k < kPoolClasses; ++k, block <<= 1)
    if (size <= block) return k;
  return -1;
}

}  // namespace

void* BulletAlloc(size_t size) {
  int k = PoolClass(size);
  unsigned char* raw = nullptr;
  if (k >= 0) {
    BulletPool& pool = Pool();
    {
      std::lock_guard<std::mutex> hold(pool.lock);
      // A free block keeps the link to the next one in its own first bytes, so the lists need no
      // memory of their own.
      if (void* head = pool.free[k]) {
        pool.free[k] = *static_cast<void**>(head);
        raw = static_cast<unsigned char*>(head);
      }
    }
    if (raw == nullptr)
      raw = static_cast<unsigned char*>(::operator new((size_t{16} << k) + kPoolHeader));
    // Written for recycled blocks too, because the free-list link overwrote the header.
    raw[0] = static_cast<unsigned char>(k);
  } else {
    raw = static_cast<unsigned char*>(::operator new(size + kPoolHeader));
    raw[0] = kUnpooled;
  }
  return raw + kPoolHeader;
}

void BulletFree(void* p) {
  if (p == nullptr) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - kPoolHeader;
  if (raw[0] == kUnpooled) {
    ::operator delete(raw);
    return;
  }
  // The class must be read before the link is written over the same bytes. Pooled blocks go back
  // to their list and are not returned to the system.
  int k = raw[0];
  BulletPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.lock);
  *reinterpret_cast<void**>(raw) = pool.free[k];
  pool.free[k] = raw;
}

// Builds the Bullet shape in world units. `s` is the absolute world scale; negative sizes and
// radii are taken as positive, and kMinExtent keeps a flat or zero shape from vanishing.
std::unique_ptr<btConvexShape> MakeShape(const ColliderShape& d, Vec3 s) {
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      Vec3 half = glm::max(glm::abs(d.size * s) * 0.5f, Vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The margin lies inside the box; small boxes need a smaller one.
      float smallest = std::min({half.x, half.y, half.z});
      box->setMargin(std::min(0.04f, smallest * 0.25f));
      return box;
    }
    case ColliderShape::Kind::Sphere: {
      // A sphere cannot be stretched, so the largest scale component is used: radius 0.5 at scale
      // (1, 3, 2) gives 1.5.
      float r = std::max(std::abs(d.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
      return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Kind::Capsule: {
      // The larger scale of the two axes across the capsule sizes its radius; its own axis sizes
      // the height. With radius 0.5, height 2, direction 1 and scale (2, 3, 1), r is 1 and the
      // cylinder is 6 - 2 = 4, as Bullet's length leaves out the caps. A height under two radii
      // leaves a cylinder of 0, which is a sphere.
      int a = std::clamp(d.direction, 0, 2);
      float radial = 0;
      for (int i = 0; i < 3; ++i)
        if (i != a) radial = std::max(radial, s[i]);
      float r = std::max(std::abs(d.radius) * radial, kMinExtent);
      float cylinder = std::max(0.0f, std::abs(d.height) * s[a] - 2 * r);
      if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  return nullptr;
}

// What the exact ray tests need of a built shape, read back from it so both see
// the same geometry (a box's margin rounds its edges in Bullet's casts).
RayShape RayShapeOf(const btConvexShape& shape) {
  RayShape r;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      r.kind = RayShape::Kind::Box;
      r.half = FromBt(box.getHalfExtentsWithMargin());
      r.rounding = box.getMargin();
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      r.kind = RayShape::Kind::Sphere;
      r.radius = static_cast<const btSphereShape&>(shape).getRadius();
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      r.kind = RayShape::Kind::Capsule;
      r.radius = c.getRadius();
      r.halfHeight = c.getHalfHeight();
      r.axis = c.getUpAxis();
      break;
    }
    default:
      break;
  }
  return r;
}

// The nearest point of a convex primitive to `p` (p itself when inside).
btVector3 ClosestPoint(const btConvexShape& shape, const btTransform& wt, const btVector3& p) {
  btVector3 local = wt.invXform(p);
  btVector3 q = local;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      for (int i = 0; i < 3; ++i) q[i] = btClamped(local[i], -h[i], h[i]);
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
      if (local.length2() > r * r) q = local.normalized() * r;
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      int up = c.getUpAxis();
      btVector3 onAxis(0, 0, 0);
      // A capsule is the set of points within its radius of a segment, so the point is first
      // clamped to the segment and then, if it is farther off than the radius, pulled in to it.
      onAxis[up] = btClamped(local[up], -c.getHalfHeight(), c.getHalfHeight());
      btVector3 d = local - onAxis;
      q = d.length2() > c.getRadius() * c.getRadius() ? onAxis + d.normalized() * c.getRadius()
                                                      : local;
      break;
    }
    default:
      break;
  }
  return wt(q);
}

// Solves (1 - d)^dt = 1 / (1 + drag dt) for d. For drag 1 and dt 0.02, d is 1 - 1.02^-50, about
// 0.63, and one step multiplies the velocity by about 0.98. The result depends on dt, so it is
// worked out again when the step length changes.
float MapDamping(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  // Bullet scales velocity by (1 - d)^dt; drag is conventionally 1 / (1 + drag dt) per step.
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// Tells a real move from rounding noise: more than 1e-5 units of distance, or a quaternion dot
// product below 1 by about 1e-7. The absolute value is taken because q and -q are the same
// rotation.
bool Differs(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return true;
  return std::abs(a.getRotation().dot(b.getRotation())) < 1 - 1e-7f;
}

// Entry and exit distances of a ray through an axis-aligned box, within [0, length].
bool RayThroughBox(const btVector3& origin, const btVector3& invDir, const btVector3& mn,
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

// The traversal's test of a ray against an axis-aligned box within [0, length],
// without entry and exit. Zero direction components stand as a huge inverse, so no
// NaN arises; a very long ray parallel to a face may pass a box it only grazes,
// which costs one exact test and changes no answer.
inline bool RayCrossesBox(const btVector3& origin, const btVector3& invDir, const btVector3& mn,
                          const btVector3& mx, float length) {
  float t0 = 0, t1 = length;
  for (int i = 0; i < 3; ++i) {
    float a = (mn[i] - origin[i]) * invDir[i];
    float b = (mx[i] - origin[i]) * invDir[i];
    t0 = std::max(t0, std::min(a, b));
    t1 = std::min(t1, std::max(a, b));
  }
  return t0 <= t1;
}

// Whether the collider still describes `d`. The engine's own collider types are
// compared field by field (what their Shape() copies): the sync before every
// query runs this for every collider, and a virtual call building a whole
// description each time was most of a query's cost.
bool SameShape(const Collider& col, ColliderType type, const ColliderShape& d) {
  // The casts rest on `type` having come from TypeOf on the same collider. A field that one of
  // these types gains must be compared here too, or a change to it will not rebuild the shape.
  switch (type) {
    case ColliderType::Box: {
      const auto& b = static_cast<const BoxCollider&>(col);
      return d.kind == ColliderShape::Kind::Box && b.center == d.center && b.size == d.size;
    }
    case ColliderType::Sphere: {
      const auto& sp = static_cast<const SphereCollider&>(col);
      return d.kind == ColliderShape::Kind::Sphere && sp.center == d.center &&
             sp.radius == d.radius;
    }
    case ColliderType::Capsule: {
      const auto& cp = static_cast<const CapsuleCollider&>(col);
      return d.kind == ColliderShape::Kind::Capsule && cp.center == d.center &&
             cp.radius == d.radius && cp.height == d.height && cp.direction == d.direction;
    }
    case ColliderType::Other:
      break;
  }
  return col.Shape() == d;
}

// typeid matches the exact type, so a class derived from BoxCollider counts as Other and is asked
// through its own Shape() instead of having its box fields read.
ColliderType TypeOf(const Collider& c) {
  const std::type_info& t = typeid(c);
  if (t == typeid(BoxCollider)) return ColliderType::Box;
  if (t == typeid(SphereCollider)) return ColliderType::Sphere;
  if (t == typeid(CapsuleCollider)) return ColliderType::Capsule;
  return ColliderType::Other;
}

bool AabbsOverlap(const btVector3& amin, const btVector3& amax, const btVector3& bmin,
                  const btVector3& bmax) {
  return amin.x() <= bmax.x() && amax.x() >= bmin.x() && amin.y() <= bmax.y() &&
         amax.y() >= bmin.y() && amin.z() <= bmax.z() && amax.z() >= bmin.z();
}

// The nearest hit of one convex ray test.
struct SingleRayResult : btCollisionWorld::RayResultCallback {
  SingleRayResult() { m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }
  // One result object serves many casts; without this, a hit on the last collider would bound and
  // answer the cast against the next one.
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

}  // namespace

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
  }

  // Bullet's own pools start far larger than a stage needs, and laying them out
  // costs a start-up its pages; pairs beyond them come from the recycled blocks.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  // Members are built in this order and destroyed in reverse, so the world, which holds pointers
  // to the four before it, comes after them. The record lists follow it and are destroyed before
  // it.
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
  // Scratch space for ForEachCandidate, kept so that a query need not allocate. Its callbacks must
  // therefore not start another walk on the same Impl.
  std::vector<const btDbvtNode*> stack;
  float lastStep = 0.02f;

  // Starts at the entity itself and climbs, so the nearest body wins. With bodies on a torso and
  // on its child arm, a collider below the arm belongs to the arm.
  PhysicsBodyRecord* OwnerOf(const Entity& e) const {
    for (const Entity* x = &e; x != nullptr; x = x->GetParent()) {
      auto it = bodyByEntity.find(x);
      if (it != bodyByEntity.end()) return it->second;
    }
    return nullptr;
  }

  // The world pose of a collider's shape.
  btTransform ShapePose(const PhysicsColliderRecord& c) const {
    // A body's collider follows Bullet's pose of the body. After a step that pose is newer than
    // c.pos, which is not refreshed until the next sync.
    if (c.owner) return c.owner->rb->getWorldTransform() * c.local;
    return c.object ? c.object->getWorldTransform() : Pose(c.pos, c.rot);
  }

  bool Accepts(const PhysicsColliderRecord& c, LayerMask mask, QueryTriggers triggers) const {
    if (!c.shape || !c.attached) return false;
    if (triggers == QueryTriggers::Ignore && c.trigger) return false;
    return mask.Contains(c.collider->GetEntity().GetLayer());
  }

  // Calls fn(record) for every collider of every object whose bounds pass `overlaps`
  // (a test on an axis-aligned box); stops when fn answers false.
  template <class Test, class Fn>
  void ForEachCandidate(Test&& overlaps, Fn&& fn) {
    // Bullet keeps moving objects and settled ones in two separate trees, and a candidate may be
    // in either.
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
          if (!fn(*static_cast<PhysicsColliderRecord*>(object->getUserPointer()))) return;
        } else if (object->getUserIndex() == kBodyObject) {
          auto* body = static_cast<PhysicsBodyRecord*>(object->getUserPointer());
          // A body's leaf covers its whole compound, so its members are offered one after another,
          // even those far from the query; the callback must test each one itself.
          for (PhysicsColliderRecord* m : body->members)
            if (!fn(*m)) return;
        }
      }
    }
  }

  // Casts against one collider; on a hit fills distance and normal.
  bool RayAgainst(const PhysicsColliderRecord& c, const btVector3& origin, const btVector3& dir,
                  const btVector3& invDir, float length, float& distance, btVector3& normal) {
    btTransform wt = ShapePose(c);
    if (c.ray.kind != RayShape::Kind::None) {
      // The ray is moved into the shape's space. `dir * basis` multiplies by the transpose, which
      // for a rotation is the inverse. Lengths are unchanged by this, so the distance holds in the
      // world as well, and the normal is rotated back.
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
          // The walk tested the bounds of the whole object; for one member of a compound this
          // narrower test can spare a costly GJK run.
          if (!AabbsOverlap(mn, mx, qmin, qmax)) return true;
          btGjkEpaSolver2::sResults r;
          // On a deep overlap the penetration solver can give up after GJK has already found the
          // shapes intersecting, so EPA_Failed counts as touching.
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

// ---------------------------------------------------------------------------
// World
// ---------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime) {
  // Bullet must get its allocator before Impl makes the first allocation, or BulletFree could be
  // handed memory that BulletAlloc did not make. The functions are global to Bullet, so they are
  // set once for all worlds.
  static std::once_flag allocatorSet;
  std::call_once(allocatorSet, [] { btAlignedAllocSetCustom(&BulletAlloc, &BulletFree); });
  impl_ = std::make_unique<Impl>();
}

// Components may outlive the world, so their pointers to it are cleared here; their destructors
// then find world_ null and do not call back. Constraints leave Bullet before the bodies they
// refer to, and the records are freed after both.
PhysicsWorld::~PhysicsWorld() {
  Impl& w = *impl_;
  for (auto& j : w.joints) {
    if (j->constraint) w.world.removeConstraint(j->constraint.get());
    j->joint->record_ = nullptr;
    j->joint->world_ = nullptr;
  }
  for (auto& c : w.colliders) {
    if (c->object) w.world.removeCollisionObject(c->object.get());
    c->collider->record_ = nullptr;
    c->collider->world_ = nullptr;
  }
  for (auto& b : w.bodies) {
    if (b->inWorld) w.world.removeRigidBody(b->rb.get());
    b->body->record_ = nullptr;
    b->body->world_ = nullptr;
  }
  w.joints.clear();
  w.bodies.clear();
  w.colliders.clear();
}

Vec3 PhysicsWorld::GetGravity() const {
  return impl_->gravity;
}

// Bodies ignore Bullet's world gravity, so they take up the new value at the next sync, each
// according to its useGravity.
void PhysicsWorld::SetGravity(Vec3 gravity) {
  Impl& w = *impl_;
  w.gravity = gravity;
  w.world.setGravity(ToBt(gravity));
}

int PhysicsWorld::ColliderCount() const {
  return static_cast<int>(impl_->colliders.size());
}
int PhysicsWorld::BodyCount() const {
  return static_cast<int>(impl_->bodies.size());
}
int PhysicsWorld::FormedJointCount() const {
  int n = 0;
  for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------------------
// Joining and leaving
// ---------------------------------------------------------------------------
namespace {

// Does nothing for a joint that is not formed. Taking the record out of both bodies' lists is what
// ends the loop in Remove(Rigidbody&), and the reset constraint lets SyncJoints form the joint
// afresh.
void Unform(btDiscreteDynamicsWorld& world, PhysicsJointRecord& j) {
  if (!j.constraint) return;
  world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  if (j.a) std::erase(j.a->joints, &j);
  if (j.b) std::erase(j.b->joints, &j);
  j.a = j.b = nullptr;
  j.formedWith = nullptr;
}

// Takes the collider out of its compound or out of the world; the next sync places it again.
void Detach(btDiscreteDynamicsWorld& world, PhysicsColliderRecord& c) {
  if (c.owner) {
    PhysicsBodyRecord& o = *c.owner;
    std::erase(o.members, &c);
    // The compound's children are about to change, so the body leaves the world first; `rebuild`
    // brings it back in the running sync or the next one.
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

}  // namespace

// Makes the record alone. No Bullet shape exists until the next sync, so a collider's fields may
// still be set after it is enabled. Adding it twice changes nothing but the flag that asks for a
// full sync.
void PhysicsWorld::Add(Collider& c) {
  impl_->membershipChanged = true;
  if (c.record_) return;
  auto rec = std::make_unique<PhysicsColliderRecord>();
  rec->collider = &c;
  rec->type = TypeOf(c);
  c.record_ = rec.get();
  c.world_ = this;
  impl_->colliders.push_back(std::move(rec));
}

void PhysicsWorld::Remove(Collider& c) {
  impl_->membershipChanged = true;
  Impl& w = *impl_;
  PhysicsColliderRecord* rec = c.record_;
  if (!rec) return;
  Detach(w.world, *rec);
  c.record_ = nullptr;
  c.world_ = nullptr;
  std::erase_if(w.colliders, [rec](const auto& p) { return p.get() == rec; });
}

void PhysicsWorld::Add(Rigidbody& b) {
  impl_->membershipChanged = true;
  Impl& w = *impl_;
  if (b.record_) return;
  const Entity* entity = &b.GetEntity();
  // One body per entity, since bodyByEntity holds one. The refused component keeps a null record_
  // and so acts as a body outside the world.
  if (w.bodyByEntity.count(entity)) {
    Log::Error("entity '" + entity->GetPath() +
               "' already has a rigid body in the physics world; the second one is ignored");
    return;
  }
  auto rec = std::make_unique<PhysicsBodyRecord>();
  rec->body = &b;
  rec->entity = entity;
  rec->empty = std::make_unique<btEmptyShape>();
  rec->compound = std::make_unique<btCompoundShape>(false);
  Transform& t = b.GetTransform();
  rec->pos = t.GetPosition();
  rec->rot = t.GetRotation();
  // The shape and inertia given here are placeholders; RebuildBodies sets the real ones once the
  // colliders are known. With a null motion state, poses are set and read on the body directly.
  btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass, kMinMass), nullptr,
                                                rec->empty.get(), btVector3(1, 1, 1));
  info.m_startWorldTransform = Pose(rec->pos, rec->rot);
  rec->rb = std::make_unique<btRigidBody>(info);
  rec->rb->setUserPointer(rec.get());
  rec->rb->setUserIndex(kBodyObject);
  // Without this flag Bullet would overwrite the body's own gravity when the body is added or the
  // world's gravity changes, and turning useGravity off would have no effect.
  rec->rb->setFlags(rec->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Bullet's default thresholds stop a sliding ragdoll in mid-slide.
  rec->rb->setSleepingThresholds(0.05f, 0.05f);
  // Velocity lives in the component while it is outside the world and in Bullet while it is
  // inside; it is handed over here and given back in Remove.
  rec->rb->setLinearVelocity(ToBt(b.velocity_));
  rec->rb->setAngularVelocity(ToBt(b.angularVelocity_));
  b.record_ = rec.get();
  b.world_ = this;
  w.bodyByEntity[entity] = rec.get();
  w.bodies.push_back(std::move(rec));
}

// Each Unform or Detach takes its record out of the list being emptied, which is what ends the two
// loops. The colliders stay unattached until the next sync finds them another body or makes them
// static. Velocities are read before the record is freed.
void PhysicsWorld::Remove(Rigidbody& b) {
  impl_->membershipChanged = true;
  Impl& w = *impl_;
  PhysicsBodyRecord* rec = b.record_;
  if (!rec) return;
  while (!rec->joints.empty()) Unform(w.world, *rec->joints.back());
  while (!rec->members.empty()) Detach(w.world, *rec->members.back());
  if (rec->inWorld) w.world.removeRigidBody(rec->rb.get());
  b.velocity_ = FromBt(rec->rb->getLinearVelocity());
  b.angularVelocity_ = FromBt(rec->rb->getAngularVelocity());
  b.record_ = nullptr;
  b.world_ = nullptr;
  w.bodyByEntity.erase(rec->entity);
  std::erase(w.writeOrder, rec);
  std::erase_if(w.bodies, [rec](const auto& p) { return p.get() == rec; });
}

void PhysicsWorld::Add(CharacterJoint& j) {
  impl_->membershipChanged = true;
  if (j.record_) return;
  auto rec = std::make_unique<PhysicsJointRecord>();
  rec->joint = &j;
  j.record_ = rec.get();
  j.world_ = this;
  impl_->joints.push_back(std::move(rec));
}

void PhysicsWorld::Remove(CharacterJoint& j) {
  impl_->membershipChanged = true;
  Impl& w = *impl_;
  PhysicsJointRecord* rec = j.record_;
  if (!rec) return;
  Unform(w.world, *rec);
  j.record_ = nullptr;
  j.world_ = nullptr;
  std::erase_if(w.joints, [rec](const auto& p) { return p.get() == rec; });
}

bool PhysicsWorld::IsFormed(const CharacterJoint& j) const {
  return j.record_ && j.record_->constraint;
}

// Climbs the hierarchy as it is now instead of reading the record's owner, so it needs no sync and
// also answers for triggers, which have no owner.
Rigidbody* PhysicsWorld::AttachedBody(const Collider& c) const {
  PhysicsBodyRecord* b = impl_->OwnerOf(c.GetEntity());
  return b ? b->body : nullptr;
}

// ---------------------------------------------------------------------------
// Sync: transforms and settings into Bullet
// ---------------------------------------------------------------------------
void PhysicsWorld::Sync() {
  // With no collider or body added or removed, a record whose transform kept its
  // world stamp stands where it was pushed last time: only settings are checked.
  Impl& w = *impl_;
  // A body that comes or goes can change the owner of colliders whose own transforms never moved.
  // Their stamps do not show that, so everything is read again.
  bool all = w.membershipChanged;
  bool still = !all && Transform::ChangeCount() == w.syncedChanges;
  // The order matters: colliders are placed relative to body poses, bodies are rebuilt from their
  // placed members, and joints take the poses of bodies already in the world.
  w.SyncBodies(all, still);
  w.SyncColliders(all, still);
  w.RebuildBodies();
  w.SyncJoints();
  w.syncedChanges = Transform::ChangeCount();
  w.membershipChanged = false;
}

// A query against one collider brings only that one up to date when nothing
// else can change with it: a standalone collider with no body above it.
void PhysicsWorld::SyncOne(Collider& collider) {
  Impl& w = *impl_;
  PhysicsColliderRecord* c = collider.record_;
  if (w.membershipChanged || c == nullptr || !c->attached || c->owner != nullptr ||
      w.OwnerOf(collider.GetEntity()) != nullptr) {
    Sync();
    return;
  }
  // syncedChanges is left as it was, so the next full Sync still picks up other objects that
  // moved.
  w.SyncCollider(*c, false);
}

uint64_t PhysicsWorld::PlacementReads() const {
  return impl_->placementReads;
}

// Bodies: settings, and where their entities stand now.
void PhysicsWorld::Impl::SyncBodies(bool all, bool still) {
  for (auto& bp : bodies) {
    PhysicsBodyRecord& b = *bp;
    Rigidbody& body = *b.body;
    btRigidBody& rb = *b.rb;
    float mass = std::max(body.mass, kMinMass);
    if (mass != b.mass || body.isKinematic != b.kinematic) {
      b.mass = mass;
      b.kinematic = body.isKinematic;
      b.rebuild = true;
    }
    Vec3 wanted = body.useGravity ? gravity : Vec3(0, 0, 0);
    if (wanted != b.appliedGravity) {
      b.appliedGravity = wanted;
      rb.setGravity(ToBt(wanted));
    }
    if (body.drag != b.drag || body.angularDrag != b.angularDrag || lastStep != b.dampingStep) {
      b.drag = body.drag;
      b.angularDrag = body.angularDrag;
      b.dampingStep = lastStep;
      rb.setDamping(MapDamping(body.drag, lastStep), MapDamping(body.angularDrag, lastStep));
    }
    if (still) continue;
    Transform& t = body.GetTransform();
    if (!all && t.WorldStamp() == b.stamp) continue;
    ++placementReads;
    Vec3 p = t.GetPosition();
    Quat q = t.GetRotation();
    b.stamp = t.WorldStamp();
    // The comparison is exact because Step stores the pose as the transform reports it. A body
    // that Bullet itself moved is therefore equal here and is neither pushed back nor woken.
    if (p != b.pos || q != b.rot) {
      b.pos = p;
      b.rot = q;
      btTransform pose = Pose(p, q);
      rb.setWorldTransform(pose);
      rb.setInterpolationWorldTransform(pose);
      if (b.inWorld) {
        // Bullet's own update refreshes the bounds of active objects, so a pose set from outside
        // has its bounds brought up to date by hand; otherwise queries would look for a sleeping
        // body in its old place.
        world.updateSingleAabb(&rb);
        if (!b.kinematic) rb.activate(true);
      }
    }
  }
}

// Colliders: which body they move with, their shapes and poses.
void PhysicsWorld::Impl::SyncColliders(bool all, bool still) {
  for (auto& cp : colliders) {
    PhysicsColliderRecord& c = *cp;
    const Collider& col = *c.collider;
    if (still && c.attached && c.placed && col.isTrigger == c.trigger &&
        SameShape(col, c.type, c.desc))
      continue;
    SyncCollider(c, all);
  }
}

void PhysicsWorld::Impl::SyncCollider(PhysicsColliderRecord& c, bool all) {
  {
    Collider& col = *c.collider;
    Entity& e = col.GetEntity();
    Transform& t = e.GetTransform();
    if (!all && t.WorldStamp() == c.stamp && c.attached && c.placed && col.isTrigger == c.trigger &&
        SameShape(col, c.type, c.desc))
      return;
    ++placementReads;
    c.stamp = t.WorldStamp();
    // A trigger does not join a compound: it gets an object of its own, follows its transform and
    // adds no contacts to the body above it.
    PhysicsBodyRecord* owner = col.isTrigger ? nullptr : OwnerOf(e);
    ColliderShape desc = col.Shape();
    Vec3 scale = glm::abs(t.GetLossyScale());
    bool reshape = !c.shape || desc != c.desc || scale != c.scale;
    if (!c.attached || owner != c.owner || reshape || col.isTrigger != c.trigger) {
      // Detach must come before MakeShape, since the compound or object still points at the shape
      // about to be replaced.
      Detach(world, c);
      if (reshape) {
        c.shape = MakeShape(desc, scale);
        c.ray = RayShapeOf(*c.shape);
        c.desc = desc;
        c.scale = scale;
      }
      c.trigger = col.isTrigger;
      c.placed = false;
      if (owner) {
        c.owner = owner;
        owner->members.push_back(&c);
        owner->rebuild = true;
      } else {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setUserPointer(&c);
        c.object->setUserIndex(kStandaloneObject);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        c.object->setWorldTransform(Pose(t.TransformPoint(desc.center), t.GetRotation()));
        // Triggers only answer queries; they form no contact pairs.
        if (c.trigger)
          world.addCollisionObject(c.object.get(), btBroadphaseProxy::SensorTrigger, 0);
        else
          world.addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // Bullet's bounds update skips a sleeping object, which spares work for static ones; the
        // end of this method refreshes the bounds when the collider moves.
        c.object->setActivationState(ISLAND_SLEEPING);
      }
      c.attached = true;
    }
    Vec3 p = t.TransformPoint(desc.center);
    Quat q = t.GetRotation();
    if (c.placed && p == c.pos && q == c.rot) return;
    c.pos = p;
    c.rot = q;
    bool first = !c.placed;
    c.placed = true;
    if (c.owner) {
      PhysicsBodyRecord& o = *c.owner;
      // The shape's pose as seen from the body. A body at (1, 0, 0) and a shape at (1, 2, 0), both
      // unrotated, give (0, 2, 0). When the two move together this stays the same up to rounding,
      // and the Differs test ends the work there.
      btTransform local = Pose(o.pos, o.rot).inverse() * Pose(p, q);
      if (!first && !Differs(local, c.local)) return;
      c.local = local;
      if (o.rebuild) return;
      for (int i = 0; i < o.compound->getNumChildShapes(); ++i) {
        if (o.compound->getChildShape(i) == c.shape.get()) {
          o.compound->updateChildTransform(i, local, true);
          break;
        }
      }
      if (o.inWorld) world.updateSingleAabb(o.rb.get());
    } else {
      c.object->setWorldTransform(Pose(p, q));
      world.updateSingleAabb(c.object.get());
    }
  }
}

// Bodies whose shape or kind changed are rebuilt and (re)join the world.
void PhysicsWorld::Impl::RebuildBodies() {
  for (auto& bp : bodies) {
    PhysicsBodyRecord& b = *bp;
    if (!b.rebuild) continue;
    btRigidBody& rb = *b.rb;
    // Bullet sorts a body into collision groups by its flags when it is added, so a change of kind
    // is made while the body is out of the world.
    if (b.inWorld) world.removeRigidBody(&rb);
    while (b.compound->getNumChildShapes() > 0)
      b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    // The children keep their offsets from the entity and are not shifted, so the body's origin,
    // which is the entity's position, is also its centre of mass.
    for (PhysicsColliderRecord* m : b.members) b.compound->addChildShape(m->local, m->shape.get());
    b.compound->recalculateLocalAabb();
    rb.setCollisionShape(b.members.empty() ? static_cast<btCollisionShape*>(b.empty.get())
                                           : b.compound.get());
    int flags = rb.getCollisionFlags();
    if (b.kinematic) {
      rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb.setMassProps(0, btVector3(0, 0, 0));
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      rb.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      // With no collider there is no shape to take the inertia from; a tenth of the mass on each
      // axis keeps it above zero, so mass 10 gives 1.
      btVector3 inertia(0.1f * b.mass, 0.1f * b.mass, 0.1f * b.mass);
      if (!b.members.empty()) b.compound->calculateLocalInertia(b.mass, inertia);
      rb.setMassProps(b.mass, inertia);
      // Bullet's ordinary state changes do not leave DISABLE_DEACTIVATION, so a body that was
      // kinematic must be forced out of it, or it could not fall asleep again.
      if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
      rb.activate(true);
    }
    rb.updateInertiaTensor();
    rb.setGravity(ToBt(b.appliedGravity));
    btTransform pose = Pose(b.pos, b.rot);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    world.addRigidBody(&rb);
    b.inWorld = true;
    b.rebuild = false;
  }
}

// Joints form once both their bodies are in the world.
void PhysicsWorld::Impl::SyncJoints() {
  for (auto& jp : joints) {
    PhysicsJointRecord& j = *jp;
    CharacterJoint& joint = *j.joint;
    auto it = bodyByEntity.find(&joint.GetEntity());
    PhysicsBodyRecord* a = it == bodyByEntity.end() ? nullptr : it->second;
    Rigidbody* connected = joint.connectedBody.Get();
    PhysicsBodyRecord* b = connected ? connected->record_ : nullptr;
    // A joint with a connected body waits until that one has a record too, and a body cannot be
    // joined to itself. With no connected body, the joint holds its own body to the world.
    bool ready = a != nullptr && (connected == nullptr || (b != nullptr && b != a));
    bool changed = joint.anchor != j.anchor || joint.axis != j.axis ||
                   joint.swingAxis != j.swingAxis || joint.lowTwistLimit != j.low ||
                   joint.highTwistLimit != j.high || joint.swing1Limit != j.swing1 ||
                   joint.swing2Limit != j.swing2;
    // A difference in bodies or settings drops the constraint; if both ends are ready, the code
    // below forms a new one at the present poses in the same pass.
    if (j.constraint && (!ready || a != j.a || b != j.b || connected != j.formedWith || changed))
      Unform(world, j);
    if (!a && !j.warned) {
      Log::Warning("character joint on '" + joint.GetEntity().GetPath() +
                   "' has no rigid body on its entity; it waits for one");
      j.warned = true;
    }
    if (j.constraint || !ready) continue;

    j.anchor = joint.anchor;
    j.axis = joint.axis;
    j.swingAxis = joint.swingAxis;
    j.low = joint.lowTwistLimit;
    j.high = joint.highTwistLimit;
    j.swing1 = joint.swing1Limit;
    j.swing2 = joint.swing2Limit;

    Vec3 x = glm::length(j.axis) > 1e-6f ? glm::normalize(j.axis) : Vec3(1, 0, 0);
    // Makes the swing axis perpendicular to the twist axis: axis (1, 0, 0) and swing (1, 1, 0)
    // give y = (0, 1, 0). If the two are parallel nothing is left, and a coordinate axis that is
    // not close to x is used instead.
    Vec3 y = j.swingAxis - glm::dot(j.swingAxis, x) * x;
    if (glm::length(y) < 1e-6f) {
      y = std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
      y -= glm::dot(y, x) * x;
    }
    y = glm::normalize(y);
    Vec3 z = glm::cross(x, y);
    // btMatrix3x3 takes its values by rows, so x, y and z end up as the columns.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    // Bullet's bodies carry no scale, so the anchor is brought to world units here.
    Vec3 origin = j.anchor * joint.GetTransform().GetLossyScale();
    btTransform frameA(basis, ToBt(origin));
    if (b) {
      // The same joint frame seen from b. Both frames coincide now, so the present pose counts as
      // zero twist and zero swing.
      btTransform frameB =
          b->rb->getWorldTransform().inverse() * a->rb->getWorldTransform() * frameA;
      j.constraint =
          std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *b->rb, frameA, frameB);
    } else {
      j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, frameA);
    }
    auto rad = [](float deg) { return glm::radians(deg); };
    // Bullet reads a lower limit above the upper one as a free axis, so swapped limits are put in
    // order: 70 and -20 act as -20 to 70.
    float low = std::clamp(std::min(j.low, j.high), -180.0f, 180.0f);
    float high = std::clamp(std::max(j.low, j.high), -180.0f, 180.0f);
    // The middle axis of the XYZ order must stay short of a right angle.
    float s1 = std::clamp(std::abs(j.swing1), 0.0f, 85.0f);
    float s2 = std::clamp(std::abs(j.swing2), 0.0f, 180.0f);
    // Equal limits lock an axis. All three are locked, so the anchor point cannot slide apart.
    j.constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    j.constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    j.constraint->setAngularLowerLimit(btVector3(rad(low), -rad(s1), -rad(s2)));
    j.constraint->setAngularUpperLimit(btVector3(rad(high), rad(s1), rad(s2)));
    // The second argument turns off collisions between the two joined bodies, whose colliders may
    // overlap at the joint.
    world.addConstraint(j.constraint.get(), true);
    j.a = a;
    j.b = b;
    j.formedWith = connected;
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    a->rb->activate(true);
    if (b) b->rb->activate(true);
  }
}

// ---------------------------------------------------------------------------
// Step
// ---------------------------------------------------------------------------
void PhysicsWorld::Step(float dt) {
  Impl& w = *impl_;
  // Written this way round, the test also turns down NaN.
  if (!(dt > 0)) return;
  w.lastStep = dt;
  Sync();
  // With zero sub-steps Bullet takes one step of exactly dt and keeps no leftover time of its own.
  w.world.stepSimulation(dt, 0, dt);
  // Queries between steps use the broadphase bounds of the bodies that moved.
  w.world.updateAabbs();

  // Parents first, so a child's world pose is not moved again by its parent's.
  w.writeOrder.clear();
  for (auto& bp : w.bodies) {
    PhysicsBodyRecord& b = *bp;
    // Kinematic bodies take their pose from the transform, and sleeping ones have not moved, so
    // neither kind is written back.
    if (!b.inWorld || b.kinematic || !b.rb->isActive()) continue;
    b.depth = 0;
    for (const Entity* e = b.entity->GetParent(); e; e = e->GetParent()) ++b.depth;
    w.writeOrder.push_back(&b);
  }
  std::sort(
      w.writeOrder.begin(), w.writeOrder.end(),
      [](const PhysicsBodyRecord* l, const PhysicsBodyRecord* r) { return l->depth < r->depth; });
  for (PhysicsBodyRecord* b : w.writeOrder) {
    const btTransform& pose = b->rb->getWorldTransform();
    Transform& t = b->body->GetTransform();
    t.SetPosition(FromBt(pose.getOrigin()));
    t.SetRotation(FromBt(pose.getRotation()));
    // Read back instead of copied from Bullet: the way through a parent's transform can round the
    // value, and SyncBodies compares exactly. A mismatch would push the pose and wake the body
    // after each step, so it could not come to rest.
    b->pos = t.GetPosition();
    b->rot = t.GetRotation();
  }
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
namespace {

btVector3 InverseDirection(const btVector3& d) {
  btVector3 inv;
  for (int i = 0; i < 3; ++i) inv[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];
  return inv;
}

// `distance` was measured along a unit direction, so ray.direction must be one as well: with a
// length of 2 and a distance of 3, the point would lie 6 away.
void FillHit(RaycastHit& hit, PhysicsColliderRecord& c, PhysicsBodyRecord* attached, const Ray& ray,
             float distance, const btVector3& normal) {
  hit.distance = distance;
  hit.point = ray.origin + ray.direction * distance;
  hit.normal = FromBt(normal);
  hit.collider = c.collider;
  hit.rigidbody = attached ? attached->body : nullptr;
  hit.transform = attached ? &attached->body->GetTransform() : &c.collider->GetTransform();
}

bool UsableRay(const Ray& ray, float maxDistance) {
  // Comparisons with NaN are false, so a NaN distance or direction is turned down along with a
  // zero one.
  return maxDistance > 0 && glm::dot(ray.direction, ray.direction) > 0 &&
         !std::isnan(ray.origin.x + ray.origin.y + ray.origin.z);
}

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit,
                           QueryTriggers triggers) {
  Sync();
  if (!UsableRay(ray, maxDistance)) return false;
  Impl& w = *impl_;
  btVector3 origin = ToBt(ray.origin), dir = ToBt(glm::normalize(ray.direction));
  btVector3 inv = InverseDirection(dir);
  float length = std::min(maxDistance, BT_LARGE_FLOAT);
  float best = length;
  PhysicsColliderRecord* bestCollider = nullptr;
  btVector3 bestNormal;
  // `best` shrinks with each nearer hit, and both the bounds test and the shape test use it: after
  // a hit at distance 5, boxes that begin beyond 5 are skipped.
  w.ForEachCandidate([&](const btVector3& mn,
                         const btVector3& mx) { return RayCrossesBox(origin, inv, mn, mx, best); },
                     [&](PhysicsColliderRecord& c) {
                       float d;
                       btVector3 n;
                       // The null test admits a first hit at exactly the full length. At equal
                       // distances the first one found stays.
                       if (w.Accepts(c, mask, triggers) &&
                           w.RayAgainst(c, origin, dir, inv, best, d, n) &&
                           (bestCollider == nullptr || d < best)) {
                         best = d;
                         bestCollider = &c;
                         bestNormal = n;
                       }
                       return true;
                     });
  if (!bestCollider) return false;
  FillHit(hit, *bestCollider, w.OwnerOf(bestCollider->collider->GetEntity()),
          Ray(ray.origin, ray.direction), best, bestNormal);
  return true;
}

int PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                             std::span<RaycastHit> buffer, QueryTriggers triggers) {
  Sync();
  if (buffer.empty() || !UsableRay(ray, maxDistance)) return 0;
  Impl& w = *impl_;
  btVector3 origin = ToBt(ray.origin), dir = ToBt(glm::normalize(ray.direction));
  btVector3 inv = InverseDirection(dir);
  float length = std::min(maxDistance, BT_LARGE_FLOAT);
  Ray unit(ray.origin, ray.direction);
  size_t count = 0;
  // Hits come in tree order, not by distance, and a full buffer ends the walk, so a caller with a
  // small buffer cannot count on getting the nearest hit.
  w.ForEachCandidate(
      [&](const btVector3& mn, const btVector3& mx) {
        return RayCrossesBox(origin, inv, mn, mx, length);
      },
      [&](PhysicsColliderRecord& c) {
        float d;
        btVector3 n;
        if (w.Accepts(c, mask, triggers) && w.RayAgainst(c, origin, dir, inv, length, d, n))
          FillHit(buffer[count++], c, w.OwnerOf(c.collider->GetEntity()), unit, d, n);
        return count < buffer.size();
      });
  return static_cast<int>(count);
}

bool PhysicsWorld::RaycastCollider(Collider& collider, const Ray& ray, RaycastHit& hit,
                                   float maxDistance) {
  SyncOne(collider);
  PhysicsColliderRecord* c = collider.record_;
  if (!c || !c->shape || !c->attached || !UsableRay(ray, maxDistance)) return false;
  Impl& w = *impl_;
  btVector3 origin = ToBt(ray.origin), dir = ToBt(glm::normalize(ray.direction));
  float d;
  btVector3 n;
  if (!w.RayAgainst(*c, origin, dir, InverseDirection(dir), std::min(maxDistance, BT_LARGE_FLOAT),
                    d, n))
    return false;
  FillHit(hit, *c, w.OwnerOf(collider.GetEntity()), Ray(ray.origin, ray.direction), d, n);
  return true;
}

int PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                             std::span<Collider*> buffer, LayerMask mask, QueryTriggers triggers) {
  Sync();
  Vec3 half = glm::max(glm::abs(halfExtents), Vec3(kMinExtent));
  btBoxShape box(ToBt(half));
  box.setMargin(std::min({0.04f, half.x * 0.25f, half.y * 0.25f, half.z * 0.25f}));
  return impl_->Overlap(box, Pose(center, glm::normalize(rotation)), buffer, mask, triggers);
}

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::span<Collider*> buffer,
                                LayerMask mask, QueryTriggers triggers) {
  Sync();
  btSphereShape sphere(std::max(std::abs(radius), kMinExtent));
  return impl_->Overlap(sphere, Pose(center, Quat(1, 0, 0, 0)), buffer, mask, triggers);
}

// ---------------------------------------------------------------------------
// Body calls
// ---------------------------------------------------------------------------
Vec3 PhysicsWorld::GetVelocity(const Rigidbody& b) const {
  return b.record_ ? FromBt(b.record_->rb->getLinearVelocity()) : b.velocity_;
}

void PhysicsWorld::SetVelocity(Rigidbody& b, Vec3 v) {
  if (!b.record_) {
    b.velocity_ = v;
    return;
  }
  // Both flags must be set for the call to be refused. A body just switched to dynamic, with no
  // sync yet, takes the velocity and keeps it through the rebuild; one just made kinematic takes
  // it too, but the rebuild zeroes it.
  if (b.record_->kinematic && b.isKinematic) return;
  b.record_->rb->setLinearVelocity(ToBt(v));
  b.record_->rb->activate(true);
}

Vec3 PhysicsWorld::GetAngularVelocity(const Rigidbody& b) const {
  return b.record_ ? FromBt(b.record_->rb->getAngularVelocity()) : b.angularVelocity_;
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& b, Vec3 v) {
  if (!b.record_) {
    b.angularVelocity_ = v;
    return;
  }
  if (b.record_->kinematic && b.isKinematic) return;
  b.record_->rb->setAngularVelocity(ToBt(v));
  b.record_->rb->activate(true);
}

void PhysicsWorld::AddForceAtPosition(Rigidbody& b, Vec3 force, const Vec3* position,
                                      ForceMode mode) {
  if (!b.record_) return;
  Sync();  // settings changed just before (isKinematic, mass) apply first
  PhysicsBodyRecord& rec = *b.record_;
  if (rec.kinematic) return;
  btRigidBody& rb = *rec.rb;
  btVector3 f = ToBt(force);
  // These modes do not depend on mass, while Bullet's calls do, so the mass is multiplied in: an
  // acceleration of 3 on mass 2 becomes a force of 6, which Bullet divides by 2 again.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= rec.mass;
  bool atPoint = position != nullptr;
  btVector3 rel = atPoint ? ToBt(*position) - rb.getCenterOfMassPosition() : btVector3(0, 0, 0);
  // Forces gather until the next step and work over its length; impulses change the velocity at
  // once.
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
    if (atPoint)
      rb.applyForce(f, rel);
    else
      rb.applyCentralForce(f);
  } else {
    if (atPoint)
      rb.applyImpulse(f, rel);
    else
      rb.applyCentralImpulse(f);
  }
  rb.activate(true);
}

void PhysicsWorld::AddExplosionForce(Rigidbody& b, float force, Vec3 position, float radius,
                                     float upwardsModifier, ForceMode mode) {
  if (!b.record_) return;
  Sync();
  PhysicsBodyRecord& rec = *b.record_;
  if (rec.kinematic) return;
  btVector3 centre = ToBt(position);
  btVector3 body = rec.rb->getCenterOfMassPosition();
  btVector3 nearest = body;
  btScalar nearestDistance = BT_LARGE_FLOAT;
  // The push acts at the collider point nearest to the centre. A centre inside a collider is its
  // own nearest point, at distance 0, and gives full strength.
  for (PhysicsColliderRecord* m : rec.members) {
    btVector3 q = ClosestPoint(*m->shape, impl_->ShapePose(*m), centre);
    btScalar d = (q - centre).length();
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = q;
    }
  }
  if (rec.members.empty()) nearestDistance = (body - centre).length();
  if (radius > 0 && nearestDistance > radius) return;
  // The strength falls off in a straight line: radius 10 and distance 2.5 give 0.75, and the rim
  // gives 0. A radius of 0 or less means full strength at any distance.
  float scale = radius > 0 ? 1.0f - nearestDistance / radius : 1.0f;
  // The direction is taken from a point lowered by upwardsModifier, so a positive value tilts the
  // push upwards without changing the distance used above.
  btVector3 apparent = centre - btVector3(0, upwardsModifier, 0);
  btVector3 dir = nearest - apparent;
  // With the centre inside a collider and no upwards modifier, the direction is zero. The body's
  // centre is tried next, and straight up is used if that coincides as well.
  if (dir.fuzzyZero()) dir = body - apparent;
  dir = dir.fuzzyZero() ? btVector3(0, 1, 0) : dir.normalized();
  Vec3 at = FromBt(nearest);
  AddForceAtPosition(b, FromBt(dir * (force * scale)), &at, mode);
}

void PhysicsWorld::AddTorque(Rigidbody& b, Vec3 torque, ForceMode mode) {
  if (!b.record_) return;
  Sync();
  PhysicsBodyRecord& rec = *b.record_;
  if (rec.kinematic) return;
  btRigidBody& rb = *rec.rb;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      rb.applyTorque(t);
      break;
    case ForceMode::Impulse:
      rb.applyTorqueImpulse(t);
      break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // These ignore the body's inertia: the torque that gives this angular acceleration.
      const btMatrix3x3& invInertia = rb.getInvInertiaTensorWorld();
      if (std::abs(invInertia.determinant()) < 1e-12f) return;
      // Torque is inertia times angular acceleration, and in these modes `t` holds the
      // acceleration or velocity change wanted.
      btVector3 scaled = invInertia.inverse() * t;
      if (mode == ForceMode::Acceleration)
        rb.applyTorque(scaled);
      else
        rb.applyTorqueImpulse(scaled);
      break;
    }
  }
  rb.activate(true);
}

void PhysicsWorld::SetSleeping(Rigidbody& b, bool sleeping) {
  if (!b.record_) return;
  btRigidBody& rb = *b.record_->rb;
  if (b.record_->kinematic) return;
  if (sleeping) {
    // The velocities are cleared so that the body does not resume its old motion when it wakes.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setActivationState(ISLAND_SLEEPING);
  } else {
    rb.activate(true);
  }
}

bool PhysicsWorld::IsSleeping(const Rigidbody& b) const {
  return b.record_ && b.record_->rb->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
