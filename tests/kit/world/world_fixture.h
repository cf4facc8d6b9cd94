// The physics fixture with the kit's world components registered too, and its
// layers and ball size named for the world's tests.
#pragma once

#include <string>
#include <utility>

#include "kit/world/register.h"
#include "platform/core/log.h"
#include "tests/platform/physics/physics_fixture.h"

namespace engine::test {

class WorldTest : public PhysicsTest {
 protected:
  // Layer numbers are bit positions in a mask. Content texts write the resulting values out, 256
  // for kPlayer and 512 for kWall, so they must change together with these.
  static constexpr int kPlayer = 8;
  static constexpr int kWall = 9;

  void SetUp() override {
    PhysicsTest::SetUp();
    kit::RegisterKitWorld(*rt);
  }

  SphereCollider* Ball(std::string name, Vec3 position, float radius = 0.1f, int layer = 0) {
    return Sphere(std::move(name), position, radius, layer);
  }
};

}  // namespace engine::test
