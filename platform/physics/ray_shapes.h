// Exact ray tests against the collider primitives, in the shape's own frame
// (centred at the origin, axis-aligned): what the physics world's ray queries
// use for boxes, spheres and capsules.
#pragma once

#include "platform/core/math.h"

namespace engine {

// A primitive as the physics world builds it, at world scale.
struct RayShape {
  enum class Kind { None, Box, Sphere, Capsule };
  Kind kind = Kind::None;
  // Box: half extents, and the radius its edges and corners are rounded by
  // (the collision margin lies inside the box).
  Vec3 half{0, 0, 0};
  float rounding = 0;
  // Sphere and capsule radius; the capsule's half length between its cap centres, along `axis`.
  float radius = 0;
  float halfHeight = 0;
  int axis = 1;
};

// `origin` and the unit `direction` in the shape's frame. On a hit at a distance
// within [0, length], fills the distance and the outward unit normal there. A ray
// that starts inside the shape misses it.
bool RayAgainstShape(const RayShape& shape, Vec3 origin, Vec3 direction, float length,
                     float& distance, Vec3& normal);

}  // namespace engine
