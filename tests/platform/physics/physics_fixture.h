// A runtime on a manual clock of one physics step per frame, with the physics
// components registered, and helpers that build colliders and bodies.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "platform/physics/rigidbody.h"

namespace engine::test {

// GoogleTest makes a new fixture for each test, so entities and layers set by one test never reach
// the next.
class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr int kTarget = 8;
  static constexpr int kField = 9;
  static constexpr int kPreview = 10;

  void SetUp() override {
    clock = std::make_shared<ManualClock>(0.02);
    RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/content";
    o.clock = clock;
    rt = std::make_unique<Runtime>(std::move(o));
    engine::RegisterPhysicsComponents(rt->Types());
    RegisterPhysicsComponents(rt->Types());
    // Borrowed from the runtime, so the pointer is good only until TearDown resets rt.
    world = &rt->Service<PhysicsWorld>();
  }
  // Resetting here ends the runtime while the members of a derived fixture still exist; left to
  // the destructor, it would outlive them.
  void TearDown() override { rt.reset(); }

  static LayerMask Mask(std::initializer_list<int> layers) {
    LayerMask m;
    // One bit per layer: Mask({0, 9}) sets bits 0 and 9, which is 513. Layers must lie in 0 to 31
    // for the shift to be defined.
    for (int l : layers) m.bits |= 1u << l;
    return m;
  }

  Entity* Place(std::string name, Vec3 position, int layer = 0, Transform* parent = nullptr) {
    Entity* e = parent ? Entity::Create(std::move(name), parent) : Entity::Create(std::move(name));
    // Set after parenting and in world space, so a child lands at the given position wherever its
    // parent stands.
    e->GetTransform().SetPosition(position);
    e->SetLayer(layer);
    return e;
  }
  BoxCollider* Box(std::string name, Vec3 position, Vec3 size = {1, 1, 1}, int layer = 0,
                   Transform* parent = nullptr) {
    auto* box = Place(std::move(name), position, layer, parent)->AddComponent<BoxCollider>();
    // Whole edges, not half extents: the default cube placed at z = 10 has its near face at 9.5.
    box->size = size;
    return box;
  }
  SphereCollider* Sphere(std::string name, Vec3 position, float radius = 0.5f, int layer = 0) {
    auto* s = Place(std::move(name), position, layer)->AddComponent<SphereCollider>();
    s->radius = radius;
    return s;
  }
  // Forward along +Z from `origin`.
  static Ray Forward(Vec3 origin) { return Ray(origin, {0, 0, 1}); }

  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<Runtime> rt;
  PhysicsWorld* world = nullptr;
};

}  // namespace engine::test
