// A runtime on a manual clock with the physics and the kit's world components
// registered, and helpers that place colliders on layers.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "kit/world/register.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "platform/physics/rigidbody.h"
#include "platform/register_engine.h"

namespace engine::test {

class WorldTest : public ::testing::Test {
 protected:
  static constexpr int kPlayer = 8;
  static constexpr int kWall = 9;

  // One physics step per frame unless a test changes the frame length.
  void SetUp() override {
    clock = std::make_shared<ManualClock>(0.02);
    RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/content";
    o.clock = clock;
    rt = std::make_unique<Runtime>(std::move(o));
    RegisterEngineComponents(*rt);
    RegisterPhysicsComponents(rt->Types());
    kit::RegisterKitWorld(*rt);
  }
  void TearDown() override { rt.reset(); }

  static LayerMask Mask(std::initializer_list<int> layers) {
    LayerMask m;
    for (int l : layers) m.bits |= 1u << l;
    return m;
  }

  Entity* Place(std::string name, Vec3 position, int layer = 0, Transform* parent = nullptr) {
    Entity* e = parent ? Entity::Create(std::move(name), parent) : Entity::Create(std::move(name));
    e->GetTransform().SetPosition(position);
    e->SetLayer(layer);
    return e;
  }
  BoxCollider* Box(std::string name, Vec3 position, Vec3 size = {1, 1, 1}, int layer = 0,
                   Transform* parent = nullptr) {
    auto* box = Place(std::move(name), position, layer, parent)->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }
  SphereCollider* Ball(std::string name, Vec3 position, float radius = 0.1f, int layer = 0) {
    auto* s = Place(std::move(name), position, layer)->AddComponent<SphereCollider>();
    s->radius = radius;
    return s;
  }

  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<Runtime> rt;
};

}  // namespace engine::test
