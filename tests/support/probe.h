// Test helpers: a runtime on a manual clock over the fixture content, and a
// probe component that writes every lifecycle moment into a journal.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"

namespace engine::test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}

class Probe : public Component {
 public:
  // Labels are taken at construction, so OnCreate inside AddComponent already has one.
  static inline std::string nextLabel = "probe";
  Probe() : label(nextLabel) {}

  std::string label;
  bool deactivateOnCreate = false;
  bool throwOnUpdate = false;
  bool destroyEntityOnUpdate = false;
  Ref<Entity> other;
  Ref<Probe> peer;

  void Fields(FieldVisitor& visit) override {
    visit("label", label);
    visit("deactivateOnCreate", deactivateOnCreate);
    visit("throwOnUpdate", throwOnUpdate);
    visit("other", other);
    visit("peer", peer);
  }
  void OnCreate() override {
    Note("OnCreate");
    if (deactivateOnCreate) GetEntity().SetActive(false);
  }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnStart() override { Note("OnStart"); }
  void OnUpdate() override {
    Note("OnUpdate");
    if (throwOnUpdate) throw std::runtime_error("probe failure");
    if (destroyEntityOnUpdate) GetRuntime().Destroy(&GetEntity());
  }
  void OnLateUpdate() override { Note("OnLateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }

  void Note(const char* moment) { Journal().push_back(label + ":" + moment); }
};

// Takes part in no per-frame moment (the frame loop should skip it).
class Quiet : public Component {};

inline void RegisterTestComponents(Runtime& rt) {
  rt.Types().Register<Probe>("Probe");
  rt.Types().Register<Quiet>("Quiet");
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    clock = std::make_shared<ManualClock>(0.1);
    RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/content";
    o.clock = clock;
    rt = std::make_unique<Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    RegisterTestComponents(*rt);
  }
  void TearDown() override { rt.reset(); }

  Probe* AddProbe(Entity* e, std::string label) {
    Probe::nextLabel = std::move(label);
    auto* p = e->AddComponent<Probe>();
    Probe::nextLabel = "probe";
    return p;
  }
  // The journal since the last call.
  std::vector<std::string> Take() {
    auto out = Journal();
    Journal().clear();
    return out;
  }

  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<Runtime> rt;
};

}  // namespace engine::test
