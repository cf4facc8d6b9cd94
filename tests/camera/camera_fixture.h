// Test helpers of the camera rig: a runtime on frames of 0.02 s (one physics
// step a frame) with the framework and camera types registered, a rig made in
// code (pivot with the camera component, raw camera as its child), and a
// recorder of completion callbacks.
#pragma once

#include <vector>

#include "camera/camera_behaviour.h"
#include "camera/register.h"
#include "framework/register.h"
#include "platform/core/callback.h"
#include "platform/core/value.h"
#include "platform/render/camera.h"
#include "support/probe.h"

namespace camera_test {

class Done : public engine::Component {
 public:
  int calls = 0;
  void funcDone(const engine::Value&, const engine::Value&) { ++calls; }
  engine::Callback Func() { return engine::Callback::Of<&Done::funcDone>(this); }
};

class CameraTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    clock->SetFrameLength(0.02);
    sniper::RegisterFrameworkComponents(rt->Types());
    sniper::RegisterCameraComponents(rt->Types());
    done = engine::Entity::Create("Done")->AddComponent<Done>();
    mainCameras.clear();
    sniper::CameraBehaviour::mainCameraCreated = [](sniper::CameraBehaviour& c) {
      mainCameras.push_back(&c);
    };
  }

  void TearDown() override {
    sniper::CameraBehaviour::mainCameraCreated = nullptr;
    RuntimeTest::TearDown();
  }

  // A pivot entity carrying the camera component, and the engine camera on a
  // child at local (0, 0, -distance), built inactive and switched on at once as
  // a template copy would be.
  template <class Behaviour = sniper::CameraBehaviour>
  Behaviour* MakeRig(float distance = 5) {
    engine::Entity* pivot = engine::Entity::Create("Rig");
    pivot->SetActive(false);
    auto* behaviour = pivot->AddComponent<Behaviour>();
    engine::Entity* raw = engine::Entity::Create("RawCamera", &pivot->GetTransform());
    raw->GetTransform().SetLocalPosition({0, 0, -distance});
    raw->AddComponent<engine::Camera>();
    pivot->SetActive(true);
    return behaviour;
  }

  void Frames(int n) { rt->Run(n); }

  Done* done = nullptr;
  // The cameras tagged "MainCamera" announced since SetUp, in creation order.
  static inline std::vector<sniper::CameraBehaviour*> mainCameras;
};

}  // namespace camera_test
