// The physics world's sync (transforms and settings into Bullet, bodies and
// joints made and rebuilt) and its step.
#include <algorithm>
#include <cmath>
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
      float r = std::max(std::abs(d.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
      return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Kind::Capsule: {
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

float MapDamping(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  // Bullet scales velocity by (1 - d)^dt; drag is conventionally 1 / (1 + drag dt) per step.
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

bool Differs(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return true;
  return std::abs(a.getRotation().dot(b.getRotation())) < 1 - 1e-7f;
}

// Whether the collider still describes `d`. The engine's own collider types are
// compared field by field (what their Shape() copies): the sync before every
// query runs this for every collider, and a virtual call building a whole
// description each time was most of a query's cost.
bool SameShape(const Collider& col, ColliderType type, const ColliderShape& d) {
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

}  // namespace

// ---------------------------------------------------------------------------
// Sync: transforms and settings into Bullet
// ---------------------------------------------------------------------------
void PhysicsWorld::SyncPhysics(Runtime&) {
  if (impl_->NeedsStep()) Sync();
}

void PhysicsWorld::Sync() {
  // With no collider or body added or removed, a record whose transform kept its
  // world stamp stands where it was pushed last time: only settings are checked.
  Impl& w = *impl_;
  bool all = w.membershipChanged;
  bool still = !all && Transform::ChangeCount() == w.syncedChanges;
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
    if (p != b.pos || q != b.rot) {
      b.pos = p;
      b.rot = q;
      btTransform pose = Pose(p, q);
      rb.setWorldTransform(pose);
      rb.setInterpolationWorldTransform(pose);
      if (b.inWorld) {
        MarkStale(b);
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
    PhysicsBodyRecord* owner = col.isTrigger ? nullptr : OwnerOf(e);
    ColliderShape desc = col.Shape();
    Vec3 scale = glm::abs(t.GetLossyScale());
    bool reshape = !c.shape || desc != c.desc || scale != c.scale;
    bool added = false;  // joined the broadphase just now
    if (!c.attached || owner != c.owner || reshape || col.isTrigger != c.trigger) {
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
        c.object->setActivationState(ISLAND_SLEEPING);
        added = true;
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
      if (o.inWorld) MarkStale(o);
    } else {
      c.object->setWorldTransform(Pose(p, q));
      // Joining took the shape's bounds alone; Bullet's own update adds its contact
      // margin, as every later move does.
      if (added)
        world.updateSingleAabb(c.object.get());
      else
        MarkStale(c);
    }
  }
}

// Bodies whose shape or kind changed are rebuilt and (re)join the world.
void PhysicsWorld::Impl::RebuildBodies() {
  for (auto& bp : bodies) {
    PhysicsBodyRecord& b = *bp;
    if (!b.rebuild) continue;
    btRigidBody& rb = *b.rb;
    if (b.inWorld) world.removeRigidBody(&rb);
    while (b.compound->getNumChildShapes() > 0)
      b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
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
      btVector3 inertia(0.1f * b.mass, 0.1f * b.mass, 0.1f * b.mass);
      if (!b.members.empty()) b.compound->calculateLocalInertia(b.mass, inertia);
      rb.setMassProps(b.mass, inertia);
      if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
      rb.activate(true);
    }
    rb.updateInertiaTensor();
    rb.setGravity(ToBt(b.appliedGravity));
    btTransform pose = Pose(b.pos, b.rot);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    world.addRigidBody(&rb);
    Forget(b);  // its bounds were taken where it stands
    b.staleBounds = false;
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
    bool ready = a != nullptr && (connected == nullptr || (b != nullptr && b != a));
    bool changed = joint.anchor != j.anchor || joint.axis != j.axis ||
                   joint.swingAxis != j.swingAxis || joint.lowTwistLimit != j.low ||
                   joint.highTwistLimit != j.high || joint.swing1Limit != j.swing1 ||
                   joint.swing2Limit != j.swing2;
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
    Vec3 y = j.swingAxis - glm::dot(j.swingAxis, x) * x;
    if (glm::length(y) < 1e-6f) {
      y = std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
      y -= glm::dot(y, x) * x;
    }
    y = glm::normalize(y);
    Vec3 z = glm::cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    Vec3 origin = j.anchor * joint.GetTransform().GetLossyScale();
    btTransform frameA(basis, ToBt(origin));
    if (b) {
      btTransform frameB =
          b->rb->getWorldTransform().inverse() * a->rb->getWorldTransform() * frameA;
      j.constraint =
          std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *b->rb, frameA, frameB);
    } else {
      j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, frameA);
    }
    auto rad = [](float deg) { return glm::radians(deg); };
    float low = std::clamp(std::min(j.low, j.high), -180.0f, 180.0f);
    float high = std::clamp(std::max(j.low, j.high), -180.0f, 180.0f);
    // The middle axis of the XYZ order must stay short of a right angle.
    float s1 = std::clamp(std::abs(j.swing1), 0.0f, 85.0f);
    float s2 = std::clamp(std::abs(j.swing2), 0.0f, 180.0f);
    j.constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    j.constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    j.constraint->setAngularLowerLimit(btVector3(rad(low), -rad(s1), -rad(s2)));
    j.constraint->setAngularUpperLimit(btVector3(rad(high), rad(s1), rad(s2)));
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
  if (!(dt > 0)) return;
  w.lastStep = dt;
  if (!w.NeedsStep()) return;
  Sync();
  w.UpdateStaleBounds();
  w.world.stepSimulation(dt, 0, dt);
  // Queries between steps use the broadphase bounds of the bodies that moved.
  w.world.updateAabbs();

  // Parents first, so a child's world pose is not moved again by its parent's.
  w.writeOrder.clear();
  for (auto& bp : w.bodies) {
    PhysicsBodyRecord& b = *bp;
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
    b->pos = t.GetPosition();
    b->rot = t.GetRotation();
  }
}

}  // namespace engine
