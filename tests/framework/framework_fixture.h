// Test helpers of the framework: a runtime with the framework types
// registered, an application root made in code (root + message queue), and a recorder whose func
// methods note each call.
#pragma once

#include <string>
#include <vector>

#include "framework/application_behaviour.h"
#include "framework/message_queue.h"
#include "framework/register.h"
#include "platform/core/callback.h"
#include "platform/core/value.h"
#include "support/probe.h"

namespace framework_test {

// Notes "A", "B", ... per call, with the call's arguments.
class Recorder : public engine::Component {
 public:
  struct Call {
    std::string name;
    engine::Value wParam, lParam;
  };
  static inline std::vector<Call> calls;

  void funcA(const engine::Value& w, const engine::Value& l) { calls.push_back({"A", w, l}); }
  void funcB(const engine::Value& w, const engine::Value& l) { calls.push_back({"B", w, l}); }
  void funcC(const engine::Value& w, const engine::Value& l) { calls.push_back({"C", w, l}); }

  engine::Callback A() { return engine::Callback::Of<&Recorder::funcA>(this); }
  engine::Callback B() { return engine::Callback::Of<&Recorder::funcB>(this); }
  engine::Callback C() { return engine::Callback::Of<&Recorder::funcC>(this); }

  // The names called since the last Take().
  static std::string Take() {
    std::string out;
    for (auto& c : calls) out += c.name;
    calls.clear();
    return out;
  }
};

class FrameworkTest : public engine::test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    sniper::RegisterFrameworkComponents(rt->Types());
    Recorder::calls.clear();
  }

  // The root is assembled inactive and then switched on, as instantiating the
  // "Application" template would: every creation step runs in one go.
  sniper::ApplicationBehaviour* MakeRoot() {
    engine::Entity* root = engine::Entity::Create("Application");
    root->SetActive(false);
    auto* app = root->AddComponent<sniper::ApplicationBehaviour>();
    engine::Entity::Create("MessageQueue", &root->GetTransform())
        ->AddComponent<sniper::CMessageQueue>();
    AddToRoot(*root);
    root->SetActive(true);
    return app;
  }
  // Layers above the framework add their parts of the root here.
  virtual void AddToRoot(engine::Entity&) {}

  sniper::CMessageQueue& Queue() { return *sniper::ApplicationBehaviourBase::This->MessageQueue; }

  Recorder* MakeRecorder(const char* name = "Recorder") {
    return engine::Entity::Create(name)->AddComponent<Recorder>();
  }
};

}  // namespace framework_test
