// Test helpers of the spine and the layers above it: the framework's root made
// in code, with the play root on it as the "Application" template has it.
#pragma once

#include "framework/framework_fixture.h"
#include "spine/play_behaviour.h"

namespace spine_test {

class PlayRootTest : public framework_test::FrameworkTest {
 protected:
  void AddToRoot(engine::Entity& root) override {
    engine::Entity::Create("Play", &root.GetTransform())->AddComponent<sniper::PlayBehaviour>();
  }
};

}  // namespace spine_test
