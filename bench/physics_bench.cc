// Physics costs: 1,000 closest-hit rays against 200 colliders through the
// physics world and, for comparison, straight through Bullet on an equivalent
// world; the other queries; one step of 20 ten-bone ragdolls; and the heap
// allocations of each.
#include <benchmark/benchmark.h>

#include "bench/support/allocation_counter.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/ray_shapes.h"
#include "platform/physics/register.h"
#include "platform/physics/rigidbody.h"
#include "platform/register_engine.h"

// Once a physics world exists, Bullet allocates through the counting operator new too.

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// Fixed-seed generator, so every run builds the same scene and rays.
class Sequence {
 public:
  // The seed must not be zero: the shifts and xors in Next would leave a zero state at zero, and
  // each draw would return lo.
  explicit Sequence(uint64_t seed) : state_(seed) {}
  // One xorshift step per draw, so a value depends on how many draws came before it. Adding,
  // removing or reordering a call changes everything drawn later in the scene.
  float Next(float lo, float hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // The top 24 bits fit a float exactly, giving a fraction from 0 to just under 1. With lo -15
    // and hi 15, a top part of 0x800000 is one half and yields 0.
    return lo + (hi - lo) * static_cast<float>(state_ >> 40) / static_cast<float>(1u << 24);
  }

 private:
  uint64_t state_;
};

// Both registrations are done before the runtime is handed out, so callers can add colliders,
// bodies and joints and fetch the PhysicsWorld service straight away.
std::unique_ptr<Runtime> MakeRuntime() {
  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>(0.02);
  o.readBuildList = false;
  auto rt = std::make_unique<Runtime>(std::move(o));
  engine::RegisterEngineComponents(*rt);
  RegisterPhysicsComponents(rt->Types());
  return rt;
}

// --- The query scene ---------------------------------------------------------

constexpr int kColliders = 200;
constexpr int kRays = 1000;
// Long enough for each ray to pass its target point: the widest offset between the two ends in
// SceneRays is (25, 13, 60), about 66.3 long. BulletScene::Cast also uses it to turn hit fractions
// into distances.
constexpr float kMaxDistance = 100;
constexpr int kLayers[] = {0, 8, 9, 10};
// Layer 10 (a quarter of the scene) is masked out.
constexpr LayerMask kMask{(1u << 0) | (1u << 8) | (1u << 9)};

// SceneLayouts fills every field, but only those that suit the kind are read: size for a box,
// radius for a sphere, and radius, height and direction for a capsule. Direction is 0 for X, 1 for
// Y and 2 for Z.
struct ColliderLayout {
  ColliderShape::Kind kind;
  Vec3 position;
  Vec3 euler;
  Vec3 size;  // box
  float radius, height;
  int direction;
  int layer;
};

// The engine collider a scene or bone description asks for.
template <class Layout>
void AddCollider(Entity& e, const Layout& s) {
  // Layout can be any struct with these member names, which lets ColliderLayout and BoneLayout
  // share the function. A further shape kind needs its own case, or the entity is left without a
  // collider.
  switch (s.kind) {
    case ColliderShape::Kind::Box:
      e.AddComponent<BoxCollider>()->size = s.size;
      break;
    case ColliderShape::Kind::Sphere:
      e.AddComponent<SphereCollider>()->radius = s.radius;
      break;
    case ColliderShape::Kind::Capsule: {
      auto* c = e.AddComponent<CapsuleCollider>();
      c->radius = s.radius;
      c->height = s.height;
      c->direction = s.direction;
      break;
    }
  }
}

std::vector<ColliderLayout> SceneLayouts() {
  Sequence seq(0xb0c5);
  std::vector<ColliderLayout> layouts;
  for (int i = 0; i < kColliders; ++i) {
    ColliderLayout s{};
    // The cast relies on the three kinds having the enum values 0, 1 and 2.
    s.kind = static_cast<ColliderShape::Kind>(i % 3);
    // Braced lists are evaluated left to right, so the draws reach x, y and z in the same order
    // with every compiler. Function arguments in parentheses would not guarantee that.
    s.position = {seq.Next(-15, 15), seq.Next(-8, 8), seq.Next(10, 60)};
    s.euler = {seq.Next(0, 360), seq.Next(0, 360), seq.Next(0, 360)};
    s.size = {seq.Next(0.5f, 3), seq.Next(0.5f, 3), seq.Next(0.5f, 3)};
    // Either branch makes exactly one draw, so the kind does not shift the sequence for the fields
    // and colliders that follow.
    s.radius = s.kind == ColliderShape::Kind::Sphere ? seq.Next(0.3f, 1.5f) : seq.Next(0.2f, 0.8f);
    // The lowest height, 1.8, exceeds twice the largest capsule radius, 1.6, so a scene capsule
    // keeps a straight part of roughly 0.2 or more.
    s.height = seq.Next(1.8f, 4);
    // The kind repeats every three colliders, so dividing by three first gives successive
    // colliders of one kind the directions 0, 1, 2. Using i % 3 here would tie each kind to a
    // single axis.
    s.direction = (i / 3) % 3;
    // Neighbours share a layer in pairs: 0 and 1 are on layer 0, 2 and 3 on 8, 4 and 5 on 9, 6 and
    // 7 on 10. That cycle of eight and the kinds' cycle of three have no common factor, so each
    // layer gets all three kinds.
    s.layer = kLayers[(i / 2) % 4];
    layouts.push_back(s);
  }
  return layouts;
}

std::vector<Ray> SceneRays() {
  Sequence seq(0x7a75);
  std::vector<Ray> rays;
  for (int i = 0; i < kRays; ++i) {
    // Rays start on the plane z = 0. The nearest collider centre is at z = 10 and no shape extends
    // more than about 2.6 from its centre, so no ray starts inside one.
    Vec3 from{seq.Next(-10, 10), seq.Next(-5, 5), 0};
    Vec3 to{seq.Next(-15, 15), seq.Next(-8, 8), 60};
    // The direction has unit length, which lets both worlds' results be compared as distances:
    // Cast multiplies it by kMaxDistance to find the end of its segment.
    rays.emplace_back(from, glm::normalize(to - from));
  }
  return rays;
}

void BuildEngineScene(const std::vector<ColliderLayout>& layouts) {
  for (const ColliderLayout& s : layouts) {
    Entity* e = Entity::Create("Collider");
    e->SetLayer(s.layer);
    e->GetTransform().SetPosition(s.position);
    e->GetTransform().SetLocalEulerAngles(s.euler);
    AddCollider(*e, s);
  }
}

// The same scene as plain Bullet collision objects: the shapes as the physics
// world builds them (box margins included), one broadphase group per layer.
struct BulletScene {
  // Members are initialised in declaration order, and the dispatcher and the world take the
  // addresses of members above them, so these four must stay in this order.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  explicit BulletScene(const std::vector<ColliderLayout>& layouts) {
    for (const ColliderLayout& s : layouts) {
      std::unique_ptr<btCollisionShape> shape;
      switch (s.kind) {
        case ColliderShape::Kind::Box: {
          // Layout sizes are full extents, while btBoxShape takes half extents.
          Vec3 half = s.size * 0.5f;
          auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
          // The margin is a quarter of the smallest half extent, capped at 0.04. The thinnest box
          // here has a half extent of 0.25, a quarter of which is 0.0625, so the cap applies to
          // all of this scene's boxes.
          box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.25f));
          shape = std::move(box);
          break;
        }
        case ColliderShape::Kind::Sphere:
          shape = std::make_unique<btSphereShape>(s.radius);
          break;
        case ColliderShape::Kind::Capsule: {
          // The layout's height includes the round caps, but Bullet's capsule height is only the
          // straight part between them. Height 3 with radius 0.5 gives 2; a height below the
          // diameter is clamped to 0, which leaves a sphere.
          float cylinder = std::max(0.0f, s.height - 2 * s.radius);
          if (s.direction == 0)
            shape = std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
          else if (s.direction == 2)
            shape = std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
          else
            shape = std::make_unique<btCapsuleShape>(s.radius, cylinder);
          break;
        }
      }
      Quat q = EulerToQuat(s.euler);
      auto object = std::make_unique<btCollisionObject>();
      // Bullet keeps the raw pointer. Moving the unique_ptr into the vector below does not change
      // the shape's address, so the pointer still matches.
      object->setCollisionShape(shape.get());
      // Bullet's quaternion constructor takes x, y, z, w, whereas glm's usual one takes w first.
      object->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w),
                                            btVector3(s.position.x, s.position.y, s.position.z)));
      // The group is the layer's bit and the mask of -1 accepts every group, so the filter mask
      // set in Cast alone decides which layers a ray sees.
      world.addCollisionObject(object.get(), static_cast<int>(1u << s.layer), -1);
      shapes.push_back(std::move(shape));
      objects.push_back(std::move(object));
    }
    world.updateAabbs();
  }

  // `flags` 0 is the callback as it comes (a subsimplex cast against convex
  // shapes); kF_UseGjkConvexCastRaytest is the cast the physics world asks for.
  bool Cast(const Ray& ray, float& distance, unsigned flags) {
    // Bullet tests a segment, not an endless ray, so the ray is cut at kMaxDistance. On a miss the
    // function returns false and leaves distance as it was.
    btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    Vec3 end = ray.origin + ray.direction * kMaxDistance;
    btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_collisionFilterMask = static_cast<int>(kMask.bits);
    result.m_flags = flags;
    world.rayTest(from, to, result);
    if (!result.hasHit()) return false;
    // The fraction runs along a segment kMaxDistance long, so a fraction of 0.3 is a distance of
    // 30.
    distance = result.m_closestHitFraction * kMaxDistance;
    return true;
  }
};

constexpr unsigned kDefaultCast = 0;
constexpr unsigned kGjkCast = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

// Rays on which the two worlds answer differently (hit or miss, or the distance
// by more than 2 cm), to show the comparison is between like answers.
int CountDisagreements(PhysicsWorld& physics, BulletScene& bullet, const std::vector<Ray>& rays,
                       unsigned flags) {
  // Distances are compared only when both worlds hit. Hits at 12.00 and 12.01 agree, 12.00 and
  // 12.03 count as a difference, and so does a hit on one side only.
  int differing = 0;
  for (const Ray& ray : rays) {
    RaycastHit hit;
    bool ours = physics.Raycast(ray, kMaxDistance, kMask, hit);
    float d = 0;
    bool theirs = bullet.Cast(ray, d, flags);
    if (ours != theirs || (ours && std::abs(hit.distance - d) > 0.02f)) ++differing;
  }
  return differing;
}

// The runtime is declared first because the physics reference is taken from it during member
// initialisation. Construction includes a full set of rays as warm-up, all of it before a
// benchmark's timed loop begins.
struct QueryScene {
  std::unique_ptr<Runtime> rt = MakeRuntime();
  PhysicsWorld& physics = rt->Service<PhysicsWorld>();
  std::vector<ColliderLayout> layouts = SceneLayouts();
  std::vector<Ray> rays = SceneRays();

  QueryScene() {
    BuildEngineScene(layouts);
    rt->Step();
    // The first queries build the shapes and size the traversal stack.
    RaycastHit hit;
    for (const Ray& ray : rays) physics.Raycast(ray, kMaxDistance, kMask, hit);
  }
};

// Returns how many rays hit something. The callers add the counts up and report or sink them, so
// the casts cannot be dropped as unused work.
int CastAll(PhysicsWorld& physics, const std::vector<Ray>& rays) {
  int hits = 0;
  RaycastHit hit;
  for (const Ray& ray : rays) hits += physics.Raycast(ray, kMaxDistance, kMask, hit) ? 1 : 0;
  return hits;
}

// The distance is only somewhere for Cast to write; it is not read here.
int CastAll(BulletScene& bullet, const std::vector<Ray>& rays, unsigned flags) {
  int hits = 0;
  float d;
  for (const Ray& ray : rays) hits += bullet.Cast(ray, d, flags) ? 1 : 0;
  return hits;
}

// rounds is the number of timed loop passes, each casting kRays rays, while hits and allocated are
// totals over all of them. The zero checks keep an empty run from dividing by zero.
void ReportRays(benchmark::State& state, long rounds, long hits, long allocated) {
  double casts = static_cast<double>(rounds) * kRays;
  state.counters["colliders"] = kColliders;
  state.counters["hits_per_1000"] = rounds ? static_cast<double>(hits) / rounds : 0;
  state.counters["allocs_per_query"] = casts > 0 ? allocated / casts : 0;
  // A rate is casts per second, and inverting it gives seconds per cast. A round of 50
  // microseconds is 5e-8 s per ray, which the console prints with a nano suffix as 50n.
  state.counters["ns_per_ray"] =
      benchmark::Counter(casts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel("time is per 1,000 rays");
}

void BM_PhysicsWorldRaycast(benchmark::State& state) {
  // The library may call this function several times with growing iteration counts, and each call
  // builds a fresh scene outside the timed loop.
  QueryScene scene;
  long hits = 0, rounds = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    hits += CastAll(scene.physics, scene.rays);
    ++rounds;
  }
  // The difference is taken as an argument, before ReportRays runs, so memory used for the
  // counters and the label is not charged to the queries.
  ReportRays(state, rounds, hits, bench::AllocationCount() - before);
}
BENCHMARK(BM_PhysicsWorldRaycast)->Unit(benchmark::kMicrosecond);

// Argument 0: the closest-hit callback as it comes; 1: with the GJK cast the
// physics world uses, which gives the same answers as the physics world.
void BM_BulletRayTest(benchmark::State& state) {
  QueryScene scene;  // also routes Bullet's allocations through the counter
  BulletScene bullet(scene.layouts);
  unsigned flags = state.range(0) ? kGjkCast : kDefaultCast;
  // An untimed pass first, so that storage Bullet grows on early casts is not counted against the
  // steady state.
  CastAll(bullet, scene.rays, flags);
  long hits = 0, rounds = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    hits += CastAll(bullet, scene.rays, flags);
    ++rounds;
  }
  ReportRays(state, rounds, hits, bench::AllocationCount() - before);
  // This runs after the loop and after the allocation difference was taken, so the comparison
  // affects neither the time nor the allocation count.
  state.counters["disagreeing_rays"] = CountDisagreements(scene.physics, bullet, scene.rays, flags);
}
BENCHMARK(BM_BulletRayTest)->ArgName("gjk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// All three in every round, interleaved, so the ratios are taken under the same
// machine conditions.
void BM_RaycastCostOverBullet(benchmark::State& state) {
  QueryScene scene;
  BulletScene bullet(scene.layouts);
  Clock::duration ours{}, plain{}, gjk{};
  long sink = 0;
  for (auto _ : state) {
    // Four readings bound three adjacent intervals, so each set's end is the next set's start. The
    // library's own time covers all three together, which is why the split is kept by hand.
    auto t0 = Clock::now();
    sink += CastAll(scene.physics, scene.rays);
    auto t1 = Clock::now();
    sink += CastAll(bullet, scene.rays, kDefaultCast);
    auto t2 = Clock::now();
    sink += CastAll(bullet, scene.rays, kGjkCast);
    auto t3 = Clock::now();
    ours += t1 - t0;
    plain += t2 - t1;
    gjk += t3 - t2;
  }
  benchmark::DoNotOptimize(sink);
  auto ratio = [](Clock::duration a, Clock::duration b) {
    return b.count() > 0 ? static_cast<double>(a.count()) / static_cast<double>(b.count()) : 0;
  };
  // Gives microseconds per round, that is, per 1,000 rays of one kind: 90 ms summed over 1,000
  // iterations is reported as 90.
  auto perRound = [&state](Clock::duration d) {
    double n = static_cast<double>(state.iterations());
    return n > 0 ? std::chrono::duration<double, std::micro>(d).count() / n : 0;
  };
  // A value above 1 means that the physics world took longer than Bullet.
  state.counters["ours_over_bullet"] = ratio(ours, plain);
  state.counters["ours_over_bullet_gjk"] = ratio(ours, gjk);
  state.counters["ours_us"] = perRound(ours);
  state.counters["bullet_us"] = perRound(plain);
  state.counters["bullet_gjk_us"] = perRound(gjk);
  state.SetLabel("time is all three sets of 1,000 rays");
}
BENCHMARK(BM_RaycastCostOverBullet)->Unit(benchmark::kMicrosecond);

// The exact ray tests alone: every ray against every collider of the scene,
// taken into the collider's frame, with no traversal and no sync.
void BM_ExactRayShapes(benchmark::State& state) {
  std::vector<ColliderLayout> layouts = SceneLayouts();
  std::vector<Ray> rays = SceneRays();
  // The inverse rotation is stored with each shape so that the timed loop does not recompute it
  // for every ray.
  struct Posed {
    RayShape shape;
    Vec3 position;
    Quat inverse;
  };
  std::vector<Posed> posed;
  for (const ColliderLayout& s : layouts) {
    RayShape shape;
    switch (s.kind) {
      case ColliderShape::Kind::Box: {
        shape.kind = RayShape::Kind::Box;
        shape.half = s.size * 0.5f;
        float smallest = std::min({shape.half.x, shape.half.y, shape.half.z});
        // The same margin rule as in BulletScene, here as the rounding of the box's edges.
        shape.rounding = std::min(0.04f, smallest * 0.25f);
        break;
      }
      case ColliderShape::Kind::Sphere:
        shape.kind = RayShape::Kind::Sphere;
        shape.radius = s.radius;
        break;
      case ColliderShape::Kind::Capsule:
        shape.kind = RayShape::Kind::Capsule;
        shape.radius = s.radius;
        // Half of the straight part, where BulletScene passes the whole of it: height 3 with
        // radius 0.5 gives 1 here and 2 there.
        shape.halfHeight = std::max(0.0f, s.height * 0.5f - s.radius);
        shape.axis = s.direction;
        break;
    }
    posed.push_back({shape, s.position, glm::inverse(EulerToQuat(s.euler))});
  }
  long hits = 0, rounds = 0;
  for (auto _ : state) {
    for (const Ray& ray : rays) {
      for (const Posed& p : posed) {
        float d;
        Vec3 n;
        // The origin is shifted and then rotated back, while the direction is only rotated.
        // Rotation keeps lengths, so kMaxDistance means the same in the shape's frame as in the
        // world.
        hits += RayAgainstShape(p.shape, p.inverse * (ray.origin - p.position),
                                p.inverse * ray.direction, kMaxDistance, d, n)
                    ? 1
                    : 0;
      }
    }
    ++rounds;
  }
  benchmark::DoNotOptimize(hits);
  // Not comparable with hits_per_1000: no layer mask applies here, and a ray counts once for every
  // shape it meets instead of once for the closest.
  state.counters["hits_per_round"] = rounds ? static_cast<double>(hits) / rounds : 0;
  state.counters["ns_per_shape_test"] =
      benchmark::Counter(static_cast<double>(rounds) * kRays * kColliders,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel("time is 1,000 rays against all 200 shapes");
}
BENCHMARK(BM_ExactRayShapes)->Unit(benchmark::kMicrosecond);

// What every query pays first: pushing the 200 colliders' transforms into the
// world, none of which has moved.
void BM_PhysicsWorldSync(benchmark::State& state) {
  // The scene's constructor has already stepped and queried the world, so the first building of
  // the shapes falls outside this measurement.
  QueryScene scene;
  long rounds = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    scene.physics.Sync();
    ++rounds;
  }
  state.counters["allocs_per_sync"] =
      rounds ? static_cast<double>(bench::AllocationCount() - before) / rounds : 0;
  state.counters["ns_per_collider"] =
      benchmark::Counter(static_cast<double>(rounds) * kColliders,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsWorldSync)->Unit(benchmark::kMicrosecond);

// The remaining queries over the same scene, 1,000 of each kind per round.
void BM_PhysicsWorldOtherQueries(benchmark::State& state) {
  QueryScene scene;
  // The results go into fixed arrays that are reused by every query. Both overlap calls overwrite
  // the same one, because only the returned counts are used.
  std::array<RaycastHit, 8> hits{};
  std::array<Collider*, 16> found{};
  auto round = [&] {
    long n = 0;
    for (const Ray& ray : scene.rays) {
      n += scene.physics.RaycastAll(ray, kMaxDistance, kMask, hits);
      // Thirty units along a ray lies between about z = 27 and z = 30, well inside the depth range
      // of 10 to 60 where the colliders are.
      Vec3 at = ray.GetPoint(30);
      n += scene.physics.OverlapSphere(at, 2, found, kMask);
      n += scene.physics.OverlapBox(at, {2, 1.5f, 2}, EulerToQuat({0, 30, 0}), found, kMask);
    }
    return n;
  };
  // One untimed round lets any buffers these queries need grow before allocations are counted.
  round();
  long results = 0, rounds = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    results += round();
    ++rounds;
  }
  long allocated = bench::AllocationCount() - before;
  // Each ray leads to three queries, so a round is 3,000 of them.
  double queries = static_cast<double>(rounds) * kRays * 3;
  state.counters["results_per_query"] = queries > 0 ? results / queries : 0;
  state.counters["allocs_per_query"] = queries > 0 ? allocated / queries : 0;
  state.counters["ns_per_query"] =
      benchmark::Counter(queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel("time is per 1,000 each of RaycastAll, OverlapSphere, OverlapBox");
}
BENCHMARK(BM_PhysicsWorldOtherQueries)->Unit(benchmark::kMicrosecond);

// --- Ragdolls ----------------------------------------------------------------

constexpr int kRagdolls = 20;
// At this step a drop of kStepsPerDrop steps covers two seconds of simulated time.
constexpr float kStep = 0.02f;
// Steps from the drop to the next reset: the fall, the landing and the
// tumbling, before the bodies settle and sleep.
constexpr int kStepsPerDrop = 100;

// A parent must come before its children in the table, because BuildRagdoll looks it up among the
// bones already built. Positions are relative to the ragdoll's root, not to the parent bone.
struct BoneLayout {
  int parent;  // index into the bones, -1 for the pelvis
  Vec3 position;
  ColliderShape::Kind kind;
  Vec3 size;
  float radius, height;
  int direction;
  float mass;
  // The spine sits at height 1.2 with an anchor of -0.1, so its joint is at 1.1, the top face of
  // the pelvis box centred at 1.0 and 0.2 high.
  Vec3 anchor;  // towards the parent, in the bone's space
  Vec3 axis;
};

// Pelvis, spine, chest, head, two upper arms, two thighs and two shins.
const BoneLayout kBones[] = {
    {-1, {0, 1.0f, 0}, ColliderShape::Kind::Box, {0.3f, 0.2f, 0.2f}, 0, 0, 1, 3, {}, {1, 0, 0}},
    {0,
     {0, 1.2f, 0},
     ColliderShape::Kind::Box,
     {0.28f, 0.2f, 0.18f},
     0,
     0,
     1,
     2.5f,
     {0, -0.1f, 0},
     {0, 1, 0}},
    {1,
     {0, 1.45f, 0},
     ColliderShape::Kind::Box,
     {0.35f, 0.3f, 0.2f},
     0,
     0,
     1,
     3,
     {0, -0.15f, 0},
     {0, 1, 0}},
    {2, {0, 1.75f, 0}, ColliderShape::Kind::Sphere, {}, 0.12f, 0, 1, 1, {0, -0.12f, 0}, {0, 1, 0}},
    {2,
     {-0.35f, 1.5f, 0},
     ColliderShape::Kind::Capsule,
     {},
     0.05f,
     0.34f,
     0,
     1,
     {0.17f, 0, 0},
     {-1, 0, 0}},
    {2,
     {0.35f, 1.5f, 0},
     ColliderShape::Kind::Capsule,
     {},
     0.05f,
     0.34f,
     0,
     1,
     {-0.17f, 0, 0},
     {1, 0, 0}},
    {0,
     {-0.1f, 0.68f, 0},
     ColliderShape::Kind::Capsule,
     {},
     0.07f,
     0.44f,
     1,
     1.5f,
     {0, 0.22f, 0},
     {0, -1, 0}},
    {0,
     {0.1f, 0.68f, 0},
     ColliderShape::Kind::Capsule,
     {},
     0.07f,
     0.44f,
     1,
     1.5f,
     {0, 0.22f, 0},
     {0, -1, 0}},
    {6,
     {-0.1f, 0.24f, 0},
     ColliderShape::Kind::Capsule,
     {},
     0.06f,
     0.42f,
     1,
     1,
     {0, 0.21f, 0},
     {0, -1, 0}},
    {7,
     {0.1f, 0.24f, 0},
     ColliderShape::Kind::Capsule,
     {},
     0.06f,
     0.42f,
     1,
     1,
     {0, 0.21f, 0},
     {0, -1, 0}},
};
constexpr int kBonesPerRagdoll = static_cast<int>(std::size(kBones));

// The pointers are not owned and are usable only while the runtime's entities exist. The start
// pose is in world space, as Reset needs it.
struct Bone {
  Transform* transform;
  Rigidbody* body;
  Vec3 startPosition;
  Quat startRotation;
};

// The bones nest like a skinned rig's, so the world writes poses back parents first.
std::vector<Bone> BuildRagdoll(Vec3 origin, float tilt) {
  Entity* root = Entity::Create("Ragdoll");
  root->GetTransform().SetPosition(origin);
  root->GetTransform().SetLocalEulerAngles({tilt, 0, tilt * 0.5f});
  std::vector<Bone> bones;
  for (const BoneLayout& s : kBones) {
    // The reference is to the transform itself, not to an element of the vector, so it stays valid
    // when push_back moves the bones.
    Transform& parent = s.parent < 0 ? root->GetTransform() : *bones[s.parent].transform;
    Entity* e = Entity::Create("Bone", &parent);
    Transform& t = e->GetTransform();
    // The world position is computed from the root, so nesting under a parent bone does not offset
    // it a second time. All bones also take the root's rotation, which keeps the joint anchors
    // lined up when the ragdoll is tilted.
    t.SetPosition(root->GetTransform().TransformPoint(s.position));
    t.SetRotation(root->GetTransform().GetRotation());
    AddCollider(*e, s);
    auto* body = e->AddComponent<Rigidbody>();
    body->mass = s.mass;
    body->angularDrag = 0.05f;
    if (s.parent >= 0) {
      auto* joint = e->AddComponent<CharacterJoint>();
      joint->SetConnectedBody(bones[s.parent].body);
      joint->anchor = s.anchor;
      joint->axis = s.axis;
      // The swing axis must not be parallel to the joint axis. Bones whose axis is along Y take X,
      // and the arms, whose axis is along X, take Y.
      joint->swingAxis = std::abs(s.axis.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    }
    bones.push_back({&t, body, t.GetPosition(), t.GetRotation()});
  }
  return bones;
}

// Lifts every ragdoll back to where it was dropped from, at rest.
void Reset(std::vector<Bone>& bones) {
  // The order matters because the bones are nested: moving a parent carries its children along, so
  // each child is placed after its parent. The vector keeps the table's order, which guarantees
  // this.
  for (Bone& b : bones) {
    b.transform->SetPosition(b.startPosition);
    b.transform->SetRotation(b.startRotation);
    b.body->SetVelocity({0, 0, 0});
    b.body->SetAngularVelocity({0, 0, 0});
  }
}

void BM_RagdollStep(benchmark::State& state) {
  auto rt = MakeRuntime();
  PhysicsWorld& physics = rt->Service<PhysicsWorld>();
  Entity* ground = Entity::Create("Ground");
  // The box is 1 high and centred at -0.5, so its top face is at y = 0.
  ground->GetTransform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {100, 1, 100};

  // A 5 x 4 grid, close enough that neighbours land on each other.
  std::vector<Bone> bones;
  for (int i = 0; i < kRagdolls; ++i) {
    // For i = 7 the origin is (0, 1.8, -0.35). i / 5 is an integer division that picks the row,
    // and i % 3 staggers the heights over 1.0, 1.8 and 2.6.
    Vec3 origin{(i % 5 - 2) * 0.6f, 1.0f + (i % 3) * 0.8f, (i / 5 - 1.5f) * 0.7f};
    std::vector<Bone> one = BuildRagdoll(origin, -30.0f + 15.0f * (i % 5));
    bones.insert(bones.end(), one.begin(), one.end());
  }
  // Sync comes before the counts so that they include what was just added: 20 ragdolls with ten
  // bodies and nine joints each, or 200 and 180.
  physics.Sync();
  int bodies = physics.BodyCount();
  int joints = physics.FormedJointCount();
  // One drop first, so the world's pools and contact caches are at their size.
  for (int i = 0; i < kStepsPerDrop; ++i) physics.Step(kStep);
  Reset(bones);

  int step = 0;
  long awake = 0;
  long allocated = 0;
  for (auto _ : state) {
    // The count is read around the step alone, so allocations made by Reset or by pausing the
    // timer are left out.
    long before = bench::AllocationCount();
    physics.Step(kStep);
    allocated += bench::AllocationCount() - before;
    if (++step == kStepsPerDrop) {
      state.PauseTiming();
      // Sleep is sampled before Reset, which moves the bodies and sets their velocities, so the
      // figure describes the end of the drop.
      for (const Bone& b : bones) awake += b.body->IsSleeping() ? 0 : 1;
      Reset(bones);
      step = 0;
      state.ResumeTiming();
    }
  }
  double steps = static_cast<double>(state.iterations());
  state.counters["bodies"] = bodies;
  state.counters["joints"] = joints;
  state.counters["allocs_per_step"] = steps > 0 ? allocated / steps : 0;
  // Only complete drops add to awake, so the division drops a partial one: 250 iterations make 2
  // drops.
  long drops = state.iterations() / kStepsPerDrop;
  state.counters["awake_at_reset"] = drops ? static_cast<double>(awake) / drops : 0;
  state.SetLabel("time is per physics step");
}
BENCHMARK(BM_RagdollStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
