#include "platform/physics/ray_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Double precision keeps far hits exact: a ray 5 km long still meets a 1 cm sphere.
using D3 = glm::dvec3;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kParallel = 1e-12;

struct Hit {
  double t = kInfinity;
  D3 normal{0, 0, 0};
  void Take(double at, const D3& n) {
    if (at < t) {
      t = at;
      normal = n;
    }
  }
};

// Where a ray meets the box [-h, h]: the entry and exit parameters (entry < 0 when
// the origin is inside) and the axis of the entry face; false when it passes by.
bool Slabs(const D3& o, const D3& d, const D3& h, double& enter, double& exit, int& axis) {
  enter = -kInfinity;
  exit = kInfinity;
  axis = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < kParallel) {
      if (std::abs(o[i]) > h[i]) return false;
      continue;
    }
    double inv = 1 / d[i];
    double a = (-h[i] - o[i]) * inv, b = (h[i] - o[i]) * inv;
    if (a > b) std::swap(a, b);
    if (a > enter) {
      enter = a;
      axis = i;
    }
    exit = std::min(exit, b);
  }
  return enter <= exit && exit >= 0;
}

D3 FaceNormal(int axis, double sign) {
  D3 n(0, 0, 0);
  n[axis] = sign < 0 ? -1 : 1;
  return n;
}

// A ray from outside a box (the origin is known to be outside).
void BoxEntry(const D3& o, const D3& d, const D3& h, Hit& hit) {
  double enter, exit;
  int axis;
  if (!Slabs(o, d, h, enter, exit, axis) || enter < 0) return;
  hit.Take(enter, FaceNormal(axis, -d[axis]));
}

// A ray from outside a sphere of radius r around c.
void SphereEntry(const D3& origin, const D3& d, const D3& c, double r, Hit& hit) {
  D3 o = origin - c;
  double b = glm::dot(o, d);
  if (b > 0) return;  // heading away
  // The closest approach, rather than the textbook discriminant: no cancellation far away.
  D3 q = o - b * d;
  double h2 = r * r - glm::dot(q, q);
  if (h2 < 0) return;
  double t = std::max(0.0, -b - std::sqrt(h2));
  hit.Take(t, (o + t * d) / r);
}

// A ray from outside a capsule around c: the segment of half length hh along
// `axis`, grown by r.
void CapsuleEntry(const D3& origin, const D3& d, const D3& c, double r, double hh, int axis,
                  Hit& hit) {
  D3 o = origin - c;
  D3 op = o, dp = d;
  op[axis] = 0;
  dp[axis] = 0;
  double a = glm::dot(dp, dp);
  if (a > kParallel) {
    double b = glm::dot(op, dp);
    D3 q = op - (b / a) * dp;
    double h2 = r * r - glm::dot(q, q);
    if (h2 < 0) return;  // passes the whole infinite cylinder by
    double t = (-b - std::sqrt(a * h2)) / a;
    if (t >= 0 && std::abs(o[axis] + t * d[axis]) <= hh) {
      hit.Take(t, (op + t * dp) / r);
      return;
    }
  }
  D3 end(0, 0, 0);
  end[axis] = hh;
  SphereEntry(origin, d, c + end, r, hit);
  SphereEntry(origin, d, c - end, r, hit);
}

double SegmentDistance2(const D3& o, double hh, int axis) {
  D3 v = o;
  v[axis] -= std::clamp(o[axis], -hh, hh);
  return glm::dot(v, v);
}

// A box whose edges and corners are rounded by m: the inner box [-(h - m), h - m]
// grown by m. The plain slab test settles rays that enter through the flat part of
// a face and those that miss the outer box; the rest meet the rounded parts.
bool RoundedBox(const D3& o, const D3& d, const D3& h, double m, Hit& hit) {
  double enter, exit;
  int axis;
  if (!Slabs(o, d, h, enter, exit, axis)) return false;
  D3 inner = glm::max(h - D3(m), D3(0));
  if (enter >= 0) {
    D3 p = o + enter * d;
    int j = (axis + 1) % 3, k = (axis + 2) % 3;
    if (m <= 0 || (std::abs(p[j]) <= inner[j] && std::abs(p[k]) <= inner[k])) {
      hit.Take(enter, FaceNormal(axis, -d[axis]));
      return true;
    }
  } else {
    // Inside the outer box: inside the shape unless in a rounded-off corner region.
    if (m <= 0) return false;
    D3 outside = glm::max(glm::abs(o) - inner, D3(0));
    if (glm::dot(outside, outside) <= m * m) return false;
  }
  for (int i = 0; i < 3; ++i) {
    D3 slab = inner;
    slab[i] = h[i];
    BoxEntry(o, d, slab, hit);
  }
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3, k = (i + 2) % 3;
    for (int sj = -1; sj <= 1; sj += 2) {
      for (int sk = -1; sk <= 1; sk += 2) {
        D3 c(0, 0, 0);
        c[j] = sj * inner[j];
        c[k] = sk * inner[k];
        CapsuleEntry(o, d, c, m, inner[i], i, hit);
      }
    }
  }
  return hit.t < kInfinity;
}

}  // namespace

bool RayAgainstShape(const RayShape& shape, Vec3 origin, Vec3 direction, float length,
                     float& distance, Vec3& normal) {
  D3 o(origin), d(direction);
  Hit hit;
  switch (shape.kind) {
    case RayShape::Kind::Box:
      if (!RoundedBox(o, d, D3(shape.half), shape.rounding, hit)) return false;
      break;
    case RayShape::Kind::Sphere: {
      double r = shape.radius;
      if (glm::dot(o, o) < r * r) return false;
      SphereEntry(o, d, D3(0), r, hit);
      break;
    }
    case RayShape::Kind::Capsule: {
      double r = shape.radius;
      int axis = std::clamp(shape.axis, 0, 2);
      if (SegmentDistance2(o, shape.halfHeight, axis) < r * r) return false;
      CapsuleEntry(o, d, D3(0), r, shape.halfHeight, axis, hit);
      break;
    }
    case RayShape::Kind::None:
      return false;
  }
  if (!(hit.t < kInfinity) || hit.t > length) return false;
  distance = static_cast<float>(hit.t);
  normal = Vec3(glm::normalize(hit.normal));
  return true;
}

}  // namespace engine
