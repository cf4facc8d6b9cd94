// Where a collision probe reaches for its authored size and radius: the box's
// size is its whole edge, so it reaches half of it either way of its centre,
// and the sphere reaches its radius. A coin just inside and just outside each.
#include <gtest/gtest.h>

#include "kit/world/collision_detector.h"
#include "kit/world/world_fixture.h"

using namespace kit;

namespace engine::test {
namespace {

using ProbeExtent = WorldTest;

TEST_F(ProbeExtent, TheBoxReachesHalfItsSizeAndTheSphereItsRadius) {
  struct Case {
    const char* name;
    CollisionDetectorShape shape;
    Vec3 coin;  // a sphere of radius 0.05
    bool found;
  };
  // Box: size 2 x 4 x 6, so x in [-1, 1], y in [-2, 2], z in [-3, 3]. Sphere: radius 1.5.
  const Case cases[] = {
      {"box, inside on x", CollisionDetectorShape::Box, {1.0f, 0, 0}, true},
      {"box, beyond x", CollisionDetectorShape::Box, {1.1f, 0, 0}, false},
      {"box, inside on y", CollisionDetectorShape::Box, {0, 2.0f, 0}, true},
      {"box, beyond y", CollisionDetectorShape::Box, {0, 2.1f, 0}, false},
      {"box, inside on z", CollisionDetectorShape::Box, {0, 0, -3.0f}, true},
      {"box, beyond z", CollisionDetectorShape::Box, {0, 0, -3.1f}, false},
      {"sphere, inside", CollisionDetectorShape::Sphere, {0, 1.5f, 0}, true},
      {"sphere, beyond", CollisionDetectorShape::Sphere, {0, 1.6f, 0}, false},
      {"sphere, beyond the corner of its box",
       CollisionDetectorShape::Sphere,
       {1.2f, 1.2f, 0},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entity* e = Entity::Create("Probe");
    e->SetActive(false);
    auto* probe = e->AddComponent<CollisionDetector>();
    probe->shape = c.shape;
    probe->size = {2, 4, 6};
    probe->radius = 1.5f;
    probe->layerMask = Mask({kPlayer});
    e->SetActive(true);
    SphereCollider* coin = Ball("Coin", c.coin, 0.05f, kPlayer);
    rt->Step();
    EXPECT_EQ(probe->detectPlayer, c.found);
    rt->Destroy(e);
    rt->Destroy(&coin->GetEntity());
    rt->Step();
  }
}

}  // namespace
}  // namespace engine::test
