// The physics world's queries: rays and overlaps.
#include <algorithm>
#include <cmath>
#include <span>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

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
    // Each axis narrows the shared interval to where the ray is inside that slab; min and max
    // order the two crossings, so a negative direction needs no swap. From x = 0 along +x, a box
    // spanning 2 to 3 gives [2, 3], and a length of 1 leaves t0 = 2 above t1 = 1, a miss.
    t0 = std::max(t0, std::min(a, b));
    t1 = std::min(t1, std::max(a, b));
  }
  return t0 <= t1;
}

btVector3 InverseDirection(const btVector3& d) {
  btVector3 inv;
  for (int i = 0; i < 3; ++i) inv[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];
  return inv;
}

// The distance was measured along a normalized direction, so the point is right only if
// `ray.direction` has unit length. `attached` comes from OwnerOf rather than `c.owner`, which the
// sync leaves null for triggers: a trigger below a body still reports that body.
void FillHit(RaycastHit& hit, PhysicsColliderRecord& c, PhysicsBodyRecord* attached, const Ray& ray,
             float distance, const btVector3& normal) {
  hit.distance = distance;
  hit.point = ray.origin + ray.direction * distance;
  hit.normal = FromBt(normal);
  hit.collider = c.collider;
  hit.rigidbody = attached ? attached->body : nullptr;
  hit.transform = attached ? &attached->body->GetTransform() : &c.collider->GetTransform();
}

// Comparisons with NaN are false, so a NaN distance or direction is refused here, as is a zero
// direction, which could not be normalized. The sum turns NaN if one origin component is. An
// infinite distance passes, and the callers cap it.
bool UsableRay(const Ray& ray, float maxDistance) {
  return maxDistance > 0 && glm::dot(ray.direction, ray.direction) > 0 &&
         !std::isnan(ray.origin.x + ray.origin.y + ray.origin.z);
}

}  // namespace

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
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
  // The box test reads `best` by reference, so each hit shortens the ray for the rest of the
  // traversal: after a hit at 4, a box entered at 6 is skipped with its whole subtree.
  w.ForEachCandidate([&](const btVector3& mn,
                         const btVector3& mx) { return RayCrossesBox(origin, inv, mn, mx, best); },
                     [&](PhysicsColliderRecord& c) {
                       float d;
                       btVector3 n;
                       // The null check lets the first hit count even at exactly the full length,
                       // where `d < best` would fail; on later ties the earlier collider stays.
                       if (w.Accepts(c, mask, triggers) &&
                           w.RayAgainst(c, origin, dir, inv, best, d, n) &&
                           (bestCollider == nullptr || d < best)) {
                         best = d;
                         bestCollider = &c;
                         bestNormal = n;
                       }
                       // Candidates come in tree order, not by distance, so a hit can't end the
                       // search.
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
  // The empty check must come first: the visitor below writes a slot before it compares the count
  // with the size.
  if (buffer.empty() || !UsableRay(ray, maxDistance)) return 0;
  Impl& w = *impl_;
  btVector3 origin = ToBt(ray.origin), dir = ToBt(glm::normalize(ray.direction));
  btVector3 inv = InverseDirection(dir);
  float length = std::min(maxDistance, BT_LARGE_FLOAT);
  Ray unit(ray.origin, ray.direction);
  size_t count = 0;
  // Hits are stored in traversal order, unsorted. A full buffer ends the search, so the hits kept
  // need not be the nearest.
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
  // This may fall back to a full sync that attaches the collider, so the record's state is checked
  // only afterwards.
  SyncOne(collider);
  PhysicsColliderRecord* c = collider.record_;
  if (!c || !c->shape || !c->attached || !UsableRay(ray, maxDistance)) return false;
  Impl& w = *impl_;
  btVector3 origin = ToBt(ray.origin), dir = ToBt(glm::normalize(ray.direction));
  float d;
  btVector3 n;
  // No layer or trigger filter applies here, and the broadphase isn't consulted, so bounds still
  // waiting for an update don't matter.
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
  // The margin is capped at a quarter of the thinnest half extent: 0.1 gives 0.025, and from 0.16
  // up it stays 0.04.
  box.setMargin(std::min({0.04f, half.x * 0.25f, half.y * 0.25f, half.z * 0.25f}));
  return impl_->Overlap(box, Pose(center, glm::normalize(rotation)), buffer, mask, triggers);
}

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::span<Collider*> buffer,
                                LayerMask mask, QueryTriggers triggers) {
  Sync();
  // A negative radius counts by its size, and zero becomes kMinExtent, so the query shape never
  // degenerates to a point.
  btSphereShape sphere(std::max(std::abs(radius), kMinExtent));
  return impl_->Overlap(sphere, Pose(center, Quat(1, 0, 0, 0)), buffer, mask, triggers);
}

}  // namespace engine
