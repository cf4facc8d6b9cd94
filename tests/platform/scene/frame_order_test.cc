// The whole order of one frame, and the activation rules at their edges, as
// tables: any two phases of Runtime::Step() swapped, or a rule bent, changes a
// line of a table.
// It sits with the scenes because finishing a scene load is one of those phases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "platform/scene/scene.h"
#include "support/probe.h"

namespace engine::test {
namespace {

using ::testing::ElementsAreArray;

// Notes each of its hooks as "sub:HOOK" (or with its own label).
class RecordingSubsystem : public Subsystem {
 public:
  RecordingSubsystem(std::string label, SubsystemOrder order)
      : label_(std::move(label)), order_(order) {}
  SubsystemOrder Order() const override { return order_; }
  void ReadInput(Runtime&) override { Note("ReadInput"); }
  void SyncPhysics(Runtime&) override { Note("SyncPhysics"); }
  void StepPhysics(Runtime&, float) override { Note("StepPhysics"); }
  void ProcessUiEvents(Runtime&) override { Note("ProcessUiEvents"); }
  void PollAsync(Runtime&) override { Note("PollAsync"); }
  void Animate(Runtime&) override { Note("Animate"); }
  void Render(Runtime&) override { Note("Render"); }
  void EndFrame(Runtime&) override { Note("EndFrame"); }
  std::function<void()> onReadInput;

 private:
  void Note(const char* hook) {
    Journal().push_back(label_ + ":" + hook);
    if (std::string(hook) == "ReadInput" && onReadInput) onReadInput();
  }
  std::string label_;
  SubsystemOrder order_;
};

// A probe that also steps with physics, and can destroy an entity in its late step.
class PhasedProbe : public Probe {
 public:
  Ref<Entity> destroyInLateUpdate;
  void OnPhysicsStep() override { Note("OnPhysicsStep"); }
  void OnLateUpdate() override {
    Probe::OnLateUpdate();
    if (destroyInLateUpdate) GetRuntime().Destroy(destroyInLateUpdate.Get());
  }
};

Routine Noting(std::string label, Routine wait) {
  co_await std::move(wait);
  Journal().push_back("task:" + label);
}
template <class Wait>
Routine Await(Wait wait) {
  co_await wait;
}

class FrameOrder : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    clock->SetFrameLength(0.02);  // exactly one physics step a frame
    rt->AddSubsystem(&sub);
  }
  void TearDown() override {
    rt->RemoveSubsystem(&sub);
    RuntimeTest::TearDown();
  }
  RecordingSubsystem sub{"sub", SubsystemOrder::Input};
};

TEST_F(FrameOrder, EveryPhaseOfAFrameRunsInItsPlace) {
  Probe::nextLabel = "a";
  auto* a = Entity::Create("A")->AddComponent<PhasedProbe>();
  Probe::nextLabel = "probe";
  Entity* doomed = Entity::Create("B");
  AddProbe(doomed, "b");
  a->destroyInLateUpdate = doomed;
  auto* host = Entity::Create("Host")->AddComponent<Quiet>();
  host->StartTask(Noting("physics", Await(NextPhysicsStep{})));
  host->StartTask(Noting("frame", Await(NextFrame{})));
  host->StartTask(Noting("end of frame", Await(EndOfFrame{})));
  host->StartTask(Noting("scene loaded", Await(rt->Scenes().LoadSceneAsync(4))));
  Take();

  rt->Step();
  const std::vector<std::string> first = {
      "sub:ReadInput",    // 2. input
      "sub:SyncPhysics",  // 3. physics: (OnPhysicsStep waits for OnStart)
      "sub:StepPhysics",  //    the world steps,
      "task:physics",     //    then physics waits resume
      "a:OnStart",        // 4. OnStart,
      "b:OnStart",
      "sub:ProcessUiEvents",  //    UI events,
      "a:OnUpdate",           //    OnUpdate
      "b:OnUpdate",
      "task:frame",       // 5. frame and time waits,
      "Stage1:OnCreate",  //    finished scene loads,
      "Stage1:OnEnable",     "Stage1/child:OnCreate", "Stage1/child:OnEnable",
      "task:scene loaded",  //    and the tasks awaiting them,
      "sub:PollAsync",      //    web polling,
      "sub:Animate",        //    animation
      "a:OnLateUpdate",     // 6. OnLateUpdate
      "b:OnLateUpdate",
      "sub:Render",         // 7. rendering,
      "task:end of frame",  //    then end-of-frame waits
      "b:OnDisable",        // 8. deferred destruction
      "b:OnDestroy",         "sub:EndFrame",
  };
  EXPECT_THAT(Take(), ElementsAreArray(first));

  rt->Step();
  const std::vector<std::string> second = {
      "sub:ReadInput",
      "a:OnPhysicsStep",
      "sub:SyncPhysics",
      "sub:StepPhysics",
      "Stage1:OnStart",
      "Stage1/child:OnStart",
      "sub:ProcessUiEvents",
      "a:OnUpdate",
      "Stage1:OnUpdate",
      "Stage1/child:OnUpdate",
      "sub:PollAsync",
      "sub:Animate",
      "a:OnLateUpdate",
      "Stage1:OnLateUpdate",
      "Stage1/child:OnLateUpdate",
      "sub:Render",
      "sub:EndFrame",
  };
  EXPECT_THAT(Take(), ElementsAreArray(second));
}

TEST_F(FrameOrder, SubsystemsRunInTheirDeclaredOrderWhicheverJoinedFirst) {
  RecordingSubsystem feed("feed", SubsystemOrder::Feed);
  RecordingSubsystem draw("draw", SubsystemOrder::Draw);
  RecordingSubsystem late("late", SubsystemOrder::Draw);
  rt->AddSubsystem(&draw);
  rt->AddSubsystem(&late);
  rt->AddSubsystem(&feed);
  // One that joins during a hook runs from the next hook on, and none runs twice.
  RecordingSubsystem joiner("joiner", SubsystemOrder::Feed);
  sub.onReadInput = [&] { rt->AddSubsystem(&joiner); };
  rt->Step();
  std::vector<std::string> reads;
  for (const auto& line : Take())
    if (line.ends_with(":ReadInput") || line.ends_with(":EndFrame")) reads.push_back(line);
  EXPECT_THAT(reads, ElementsAreArray({"feed:ReadInput", "sub:ReadInput", "draw:ReadInput",
                                       "late:ReadInput", "feed:EndFrame", "joiner:EndFrame",
                                       "sub:EndFrame", "draw:EndFrame", "late:EndFrame"}));
  sub.onReadInput = nullptr;
  rt->RemoveSubsystem(&joiner);
  rt->RemoveSubsystem(&feed);
  rt->RemoveSubsystem(&draw);
  rt->RemoveSubsystem(&late);
}

// The activation rules where they are easy to get wrong. Each case builds its
// entities, then the journal of each of its frames is compared.
struct ActivationCase {
  const char* name;
  std::function<void(Runtime&, RuntimeTest&)> build;
  std::vector<std::vector<std::string>> frames;  // the first entry: during build
};

void PrintTo(const ActivationCase& c, std::ostream* os) {
  *os << c.name;
}

class Activation : public RuntimeTest, public ::testing::WithParamInterface<ActivationCase> {
 public:
  using RuntimeTest::AddProbe;
};

// Enables its peer during its own update.
class Enabler : public Probe {
 public:
  void OnUpdate() override {
    Probe::OnUpdate();
    if (peer && !peer->IsEnabled()) peer->SetEnabled(true);
  }
};

TEST_P(Activation, FollowsTheRules) {
  const ActivationCase& c = GetParam();
  c.build(*rt, *this);
  EXPECT_THAT(Take(), ElementsAreArray(c.frames[0])) << "during build";
  for (size_t f = 1; f < c.frames.size(); ++f) {
    rt->Step();
    EXPECT_THAT(Take(), ElementsAreArray(c.frames[f])) << "frame " << f;
  }
}

Probe* ProbeOn(Runtime&, RuntimeTest& t, Entity* e, const char* label) {
  return static_cast<Activation&>(t).AddProbe(e, label);
}

const ActivationCase kActivationCases[] = {
    {"ChildOfAnInactiveParentWaitsForTheParent",
     [](Runtime& rt, RuntimeTest& t) {
       Entity* parent = Entity::Create("Parent");
       parent->SetActive(false);
       ProbeOn(rt, t, parent, "parent");
       Entity* child = Entity::Create("Child", &parent->GetTransform());
       ProbeOn(rt, t, child, "child");
       // Switching the child itself on changes nothing while its parent is off.
       child->SetActive(false);
       child->SetActive(true);
       Journal().push_back("-- parent on");
       parent->SetActive(true);
     },
     {{"-- parent on", "parent:OnCreate", "parent:OnEnable", "child:OnCreate", "child:OnEnable"},
      {"parent:OnStart", "child:OnStart", "parent:OnUpdate", "child:OnUpdate",
       "parent:OnLateUpdate", "child:OnLateUpdate"}}},
    {"EnabledDuringUpdateStartsAndUpdatesOnlyNextFrame",
     [](Runtime& rt, RuntimeTest& t) {
       Entity* e = Entity::Create("E");
       Probe::nextLabel = "enabler";
       auto* enabler = e->AddComponent<Enabler>();
       Probe::nextLabel = "probe";
       Probe* late = ProbeOn(rt, t, Entity::Create("Late"), "late");
       late->SetEnabled(false);
       enabler->peer = late;
     },
     {{"enabler:OnCreate", "enabler:OnEnable", "late:OnCreate", "late:OnEnable", "late:OnDisable"},
      {"enabler:OnStart", "enabler:OnUpdate", "late:OnEnable", "enabler:OnLateUpdate"},
      {"late:OnStart", "enabler:OnUpdate", "late:OnUpdate", "enabler:OnLateUpdate",
       "late:OnLateUpdate"}}},
    {"DestroyingWhatWasNeverActivatedRunsNoMomentOfIt",
     [](Runtime& rt, RuntimeTest& t) {
       Entity* e = Entity::Create("Never");
       e->SetActive(false);
       ProbeOn(rt, t, e, "never");
       rt.Destroy(e);
     },
     {{}, {}, {}}},
    {"DeactivatedBeforeItsFirstFrameNeverStarts",
     [](Runtime& rt, RuntimeTest& t) {
       Entity* e = Entity::Create("Brief");
       ProbeOn(rt, t, e, "brief");
       e->SetActive(false);
     },
     {{"brief:OnCreate", "brief:OnEnable", "brief:OnDisable"}, {}}},
};

INSTANTIATE_TEST_SUITE_P(Edges, Activation, ::testing::ValuesIn(kActivationCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::test
