/*
 * Ties collider, body and joint components to a Bullet world and carries out the velocity, force,
 * torque and sleep calls made on bodies. Add gives a component a record and points its record_ and
 * world_ at this world; Remove takes the record out of Bullet and the shared lists before freeing
 * it. A null record_ thus means "not in the world": velocities are then kept in the component
 * itself, while forces and sleep calls are dropped. Force and torque calls sync first, so that
 * they act on current settings. Bullet's memory comes from a pool shared by all worlds, installed
 * before the first one is built.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

// Bullet's allocations go through operator new, so the engine's allocation
// accounting (and tools that hook it) sees the physics world too. Blocks up to
// 64 KiB are kept on free lists by power-of-two size once Bullet lets them go:
// every new contact pair of two compound bodies makes and drops a handful of
// small objects, and a ragdoll in motion would otherwise allocate each step.
namespace {

// The header's first byte holds the size class or kUnpooled. BulletFree is given no size, so this
// byte is how it knows where a block belongs.
constexpr size_t kPoolHeader = 16;  // keeps Bullet's own alignment arithmetic whole
constexpr int kPoolClasses = 13;    // 16 bytes .. 64 KiB
constexpr unsigned char kUnpooled = 0xff;

struct BulletPool {
  std::mutex lock;
  // Heads of singly linked lists, one per size class. A free block stores the pointer to the next
  // one in its own first bytes, over the header.
  void* free[kPoolClasses] = {};
};

BulletPool& Pool() {
  static BulletPool* pool = new BulletPool;  // outlives every world, at exit too
  return *pool;
}

// Answers the smallest class whose block holds `size`, not counting the header: 100 bytes need the
// 128-byte block, class 3. Above 64 KiB the answer is -1.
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
      // Held only while the list is changed; a miss goes to operator new without the lock.
      std::lock_guard<std::mutex> hold(pool.lock);
      if (void* head = pool.free[k]) {
        pool.free[k] = *static_cast<void**>(head);
        raw = static_cast<unsigned char*>(head);
      }
    }
    if (raw == nullptr)
      raw = static_cast<unsigned char*>(::operator new((size_t{16} << k) + kPoolHeader));
    // Written for reused blocks too, because the free list's link has overwritten this byte.
    raw[0] = static_cast<unsigned char>(k);
  } else {
    raw = static_cast<unsigned char*>(::operator new(size + kPoolHeader));
    raw[0] = kUnpooled;
  }
  return raw + kPoolHeader;
}

// Takes only pointers that came from BulletAlloc, as it steps back over the header. Pooled blocks
// go back to their list and not to the system.
void BulletFree(void* p) {
  if (p == nullptr) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - kPoolHeader;
  if (raw[0] == kUnpooled) {
    ::operator delete(raw);
    return;
  }
  // Must be read before the link is stored, which overwrites it.
  int k = raw[0];
  BulletPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.lock);
  *reinterpret_cast<void**>(raw) = pool.free[k];
  pool.free[k] = raw;
}

// The nearest point of a convex primitive to `p` (p itself when inside).
btVector3 ClosestPoint(const btConvexShape& shape, const btTransform& wt, const btVector3& p) {
  // In the shape's own frame a box is aligned to the axes and the round shapes are centred on the
  // origin. For a box with half extents (1, 1, 1), the local point (3, 0.5, 0) clamps to (1, 0.5,
  // 0).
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
      // The comparison also keeps a point at the very centre away from normalized(), which cannot
      // handle a zero vector.
      if (local.length2() > r * r) q = local.normalized() * r;
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      int up = c.getUpAxis();
      btVector3 onAxis(0, 0, 0);
      // Bullet's half height leaves out the caps, so this is the nearest point on the segment
      // between the cap centres, and the rest is the sphere case around it. With radius 0.5, half
      // height 0.5 and axis Y, (0, 3, 0) gives onAxis (0, 0.5, 0) and the result (0, 1, 0).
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

// Compares the exact dynamic type, so a class derived from BoxCollider answers Other.
ColliderType TypeOf(const Collider& c) {
  const std::type_info& t = typeid(c);
  if (t == typeid(BoxCollider)) return ColliderType::Box;
  if (t == typeid(SphereCollider)) return ColliderType::Sphere;
  if (t == typeid(CapsuleCollider)) return ColliderType::Capsule;
  return ColliderType::Other;
}

}  // namespace

// ---------------------------------------------------------------------------
// World
// ---------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime) {
  // The allocator hooks are global to Bullet and must be in place before Impl makes its first
  // Bullet object, or a block could be freed by a function that did not allocate it.
  static std::once_flag allocatorSet;
  std::call_once(allocatorSet, [] { btAlignedAllocSetCustom(&BulletAlloc, &BulletFree); });
  impl_ = std::make_unique<Impl>();
}

// Constraints leave first because they refer to the bodies. Each component's pointers are cleared,
// so one that outlives the world does not reach into it.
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
  // A joint without a constraint has joined but is not formed, and is left out.
  int n = 0;
  for (auto& j : impl_->joints) n += j->constraint ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------------------
// Joining and leaving
// ---------------------------------------------------------------------------
void PhysicsWorld::Add(Collider& c) {
  impl_->membershipChanged = true;
  if (c.record_) return;
  // Only the record is made here, with no Bullet collision object yet. It lives behind a
  // unique_ptr, so the raw pointer in record_ stays valid as the list grows.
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
  // Other lists may hold raw pointers to the record, so it is detached and forgotten before the
  // erase below frees it.
  w.Forget(*rec);
  c.record_ = nullptr;
  c.world_ = nullptr;
  std::erase_if(w.colliders, [rec](const auto& p) { return p.get() == rec; });
}

void PhysicsWorld::Add(Rigidbody& b) {
  impl_->membershipChanged = true;
  Impl& w = *impl_;
  if (b.record_) return;
  const Entity* entity = &b.GetEntity();
  // bodyByEntity holds one body per entity. The second component gets no record, so its velocity
  // calls touch only its own fields and its forces do nothing.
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
  // Bullet takes a mass of zero for a static body, hence the lower bound. The empty shape stands
  // in at construction, before any collider has been attached.
  btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass, kMinMass), nullptr,
                                                rec->empty.get(), btVector3(1, 1, 1));
  info.m_startWorldTransform = Pose(rec->pos, rec->rot);
  rec->rb = std::make_unique<btRigidBody>(info);
  // Leads from a Bullet object back to its record; the user index beside it tells what kind of
  // object it is.
  rec->rb->setUserPointer(rec.get());
  rec->rb->setUserIndex(kBodyObject);
  // With this flag Bullet does not put the world's gravity on the body, neither when it is added
  // nor when SetGravity runs.
  rec->rb->setFlags(rec->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Bullet's default thresholds stop a sliding ragdoll in mid-slide.
  rec->rb->setSleepingThresholds(0.05f, 0.05f);
  // Hands over the velocities the component kept while outside the world. Remove stores them back,
  // so leaving and joining again keeps the motion.
  rec->rb->setLinearVelocity(ToBt(b.velocity_));
  rec->rb->setAngularVelocity(ToBt(b.angularVelocity_));
  b.record_ = rec.get();
  b.world_ = this;
  w.bodyByEntity[entity] = rec.get();
  w.bodies.push_back(std::move(rec));
}

void PhysicsWorld::Remove(Rigidbody& b) {
  impl_->membershipChanged = true;
  Impl& w = *impl_;
  // The loops below rely on Unform and Detach taking their entry off the body's lists; otherwise
  // they would not end. Joints and members must let go before the Bullet body is removed and
  // freed.
  PhysicsBodyRecord* rec = b.record_;
  if (!rec) return;
  while (!rec->joints.empty()) Unform(w.world, *rec->joints.back());
  while (!rec->members.empty()) Detach(w.world, *rec->members.back());
  if (rec->inWorld) w.world.removeRigidBody(rec->rb.get());
  w.Forget(*rec);
  // Must come before the record is erased, which destroys the Bullet body these values are read
  // from.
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
  // The constraint has to leave the Bullet world before the erase below destroys its record.
  Unform(w.world, *rec);
  j.record_ = nullptr;
  j.world_ = nullptr;
  std::erase_if(w.joints, [rec](const auto& p) { return p.get() == rec; });
}

bool PhysicsWorld::IsFormed(const CharacterJoint& j) const {
  return j.record_ && j.record_->constraint;
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& c) const {
  // Looks the owner up from the entity and not from the collider's record, so it also answers for
  // a collider that has not joined.
  PhysicsBodyRecord* b = impl_->OwnerOf(c.GetEntity());
  return b ? b->body : nullptr;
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
  // The record holds the kinematic state last applied, the component the current setting. Ignoring
  // the call only when both are set lets a velocity through right after isKinematic is turned off,
  // before the next sync.
  if (b.record_->kinematic && b.isKinematic) return;
  b.record_->rb->setLinearVelocity(ToBt(v));
  // A sleeping body is not moved by the step, so it is woken for the new velocity to show.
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
  // Bullet divides by the mass, so multiplying first makes these two modes independent of it: an
  // acceleration of 3 on a mass of 2 becomes a force of 6.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= rec.mass;
  bool atPoint = position != nullptr;
  // Bullet wants the point as an offset from the centre of mass, in world axes.
  btVector3 rel = atPoint ? ToBt(*position) - rb.getCenterOfMassPosition() : btVector3(0, 0, 0);
  // Forces add up and act over the next step; impulses change the velocity at once.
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
  // Brings the member shapes and poses measured below up to date.
  Sync();
  PhysicsBodyRecord& rec = *b.record_;
  if (rec.kinematic) return;
  btVector3 centre = ToBt(position);
  btVector3 body = rec.rb->getCenterOfMassPosition();
  btVector3 nearest = body;
  btScalar nearestDistance = BT_LARGE_FLOAT;
  // Finds the point of the body's colliders nearest to the centre. A centre inside a shape is its
  // own nearest point, at distance 0, and gets the full force.
  for (PhysicsColliderRecord* m : rec.members) {
    btVector3 q = ClosestPoint(*m->shape, impl_->ShapePose(*m), centre);
    btScalar d = (q - centre).length();
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = q;
    }
  }
  // Without colliders the centre of mass is measured instead; the initial huge distance would fail
  // every radius check.
  if (rec.members.empty()) nearestDistance = (body - centre).length();
  if (radius > 0 && nearestDistance > radius) return;
  // Falls off linearly: with radius 10 and distance 2.5 the scale is 0.75. A radius of 0 or less
  // means full force at any distance.
  float scale = radius > 0 ? 1.0f - nearestDistance / radius : 1.0f;
  // The lowered centre changes only the direction, not the distance. For a centre at the origin, a
  // modifier of 1 and a nearest point (1, 0, 0), the push goes along (1, 1, 0).
  btVector3 apparent = centre - btVector3(0, upwardsModifier, 0);
  btVector3 dir = nearest - apparent;
  // The nearest point can coincide with the lowered centre, which gives no direction. The centre
  // of mass is tried next, then straight up, so a zero vector is never normalized.
  if (dir.fuzzyZero()) dir = body - apparent;
  dir = dir.fuzzyZero() ? btVector3(0, 1, 0) : dir.normalized();
  Vec3 at = FromBt(nearest);
  // Pushing at the nearest point and not at the centre of mass lets the blast spin the body as
  // well.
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
      // A tensor that cannot be inverted, as when an axis has no inverse inertia, has no matching
      // torque, so the call is dropped.
      if (std::abs(invInertia.determinant()) < 1e-12f) return;
      // With an inverse inertia of 0.5 about an axis, a wanted acceleration of 3 needs a torque of
      // 6.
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
    // Cleared so that the body does not take up its old motion when it wakes.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setActivationState(ISLAND_SLEEPING);
  } else {
    rb.activate(true);
  }
}

bool PhysicsWorld::IsSleeping(const Rigidbody& b) const {
  // A body outside the world answers false, even after SetSleeping, which ignores it.
  return b.record_ && b.record_->rb->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
