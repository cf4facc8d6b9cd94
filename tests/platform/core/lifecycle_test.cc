/*
 * Checks when components get their callbacks as entities are activated, stepped and destroyed, and
 * how they are looked up. Probes note their label and callback in one common list; Take hands it
 * over and empties it, so an expectation covers only what happened since the previous Take. Step
 * runs one frame: pending starts, then updates, then late updates, then the destructions asked
 * for. Activation and enabling call back at once, without waiting for a Step.
 */
#include <gmock/gmock.h>

#include "platform/core/log.h"
#include "support/probe.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Lifecycle = RuntimeTest;

// OnCreate and OnEnable run inside the call that adds the component, OnStart at the beginning of
// the next frame. The second Step shows that OnStart is not repeated.
TEST_F(Lifecycle, AddToActiveEntityCreatesAtOnceAndStartsNextUpdate) {
  Entity* e = Entity::Create("E");
  AddProbe(e, "a");
  EXPECT_THAT(Take(), ElementsAre("a:OnCreate", "a:OnEnable"));
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("a:OnStart", "a:OnUpdate", "a:OnLateUpdate"));
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("a:OnUpdate", "a:OnLateUpdate"));
}

TEST_F(Lifecycle, AddToInactiveEntityWaitsForActivation) {
  Entity* parent = Entity::Create("Parent");
  Entity* child = Entity::Create("Child", &parent->GetTransform());
  // Only the parent is switched off; the child counts as inactive through it, so neither probe is
  // created by the Step below.
  parent->SetActive(false);
  AddProbe(child, "c");
  // Added after the child's probe, yet expected before it: the place in the hierarchy decides the
  // order, not the order of adding.
  AddProbe(parent, "p");
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre());
  parent->SetActive(true);
  // Depth-first pre-order, each OnEnable right after its OnCreate.
  EXPECT_THAT(Take(), ElementsAre("p:OnCreate", "p:OnEnable", "c:OnCreate", "c:OnEnable"));
  parent->SetActive(false);
  EXPECT_THAT(Take(), ElementsAre("p:OnDisable", "c:OnDisable"));
  // Reactivation repeats OnEnable but not OnCreate. OnStart is still owed, since no frame has run
  // while the two were active, and comes with the next Step.
  parent->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("p:OnEnable", "c:OnEnable"));
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("p:OnStart", "c:OnStart", "p:OnUpdate", "c:OnUpdate",
                                  "p:OnLateUpdate", "c:OnLateUpdate"));
}

// The first probe switches its entity off from inside its own OnCreate. Activation must notice
// this after each callback: the probe gets no OnEnable, and neither the second probe nor the child
// is created.
TEST_F(Lifecycle, DeactivatingInOnCreateStopsTheRestOfTheEntity) {
  Entity* parent = Entity::Create("Parent");
  Entity* child = Entity::Create("Child", &parent->GetTransform());
  parent->SetActive(false);
  auto* first = AddProbe(parent, "first");
  first->deactivateOnCreate = true;
  AddProbe(parent, "second");
  AddProbe(child, "child");
  parent->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("first:OnCreate"));
  EXPECT_FALSE(parent->IsActiveSelf());
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre());
  // The first creation step is never repeated; the others run on the next activation.
  first->deactivateOnCreate = false;
  parent->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("first:OnEnable", "second:OnCreate", "second:OnEnable",
                                  "child:OnCreate", "child:OnEnable"));
}

// Creation depends on the entity being active, and OnEnable and OnStart also on the component
// being enabled. So a disabled component gets OnCreate at activation and nothing more until it is
// switched on.
TEST_F(Lifecycle, DisabledComponentStartsWhenFirstEnabled) {
  Entity* e = Entity::Create("E");
  e->SetActive(false);
  auto* p = AddProbe(e, "p");
  p->SetEnabled(false);
  e->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("p:OnCreate"));
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre());
  p->SetEnabled(true);
  EXPECT_THAT(Take(), ElementsAre("p:OnEnable"));
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("p:OnStart", "p:OnUpdate", "p:OnLateUpdate"));
}

// A component made during the update phase gets its first steps next frame.
class Spawner : public Component {
 public:
  // Limits the spawning to the first update; otherwise every frame would add another probe.
  bool spawned = false;
  void OnUpdate() override {
    if (spawned) return;
    spawned = true;
    // AddComponent takes no label, so it is passed through this static, which must be set before
    // the call because OnCreate already reports it. It is put back afterwards so that later probes
    // do not inherit it.
    Probe::nextLabel = "late";
    GetEntity().AddComponent<Probe>();
    Probe::nextLabel = "probe";
  }
};

// The late-update phase of the first frame comes after the probe is added, and still passes it
// over; OnStart, OnUpdate and OnLateUpdate then all arrive in the second frame.
TEST_F(Lifecycle, ComponentCreatedDuringUpdateRunsNextFrame) {
  Entity* e = Entity::Create("E");
  e->AddComponent<Spawner>();
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("late:OnCreate", "late:OnEnable"));
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("late:OnStart", "late:OnUpdate", "late:OnLateUpdate"));
}

TEST_F(Lifecycle, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
  Entity* root = Entity::Create("Root");
  Entity* child = Entity::Create("Child", &root->GetTransform());
  auto* a = AddProbe(root, "a");
  AddProbe(child, "b");
  AddProbe(Entity::Create("Other"), "c");
  // This frame uses up the creation and start callbacks, so the list checked below holds only
  // updates and teardown.
  rt->Step();
  Take();
  a->destroyEntityOnUpdate = true;
  // Refs notice that their object is gone: they turn false, and access through one throws
  // MissingObjectError. The raw pointers must not be used after the Step that destroys the
  // objects.
  Ref<Entity> rootRef(root);
  Ref<Probe> aRef(a);
  rt->Step();
  // The rest of the frame still sees the entity; destruction runs children first.
  EXPECT_THAT(Take(), ElementsAre("a:OnUpdate", "b:OnUpdate", "c:OnUpdate", "a:OnLateUpdate",
                                  "b:OnLateUpdate", "c:OnLateUpdate", "b:OnDisable", "b:OnDestroy",
                                  "a:OnDisable", "a:OnDestroy"));
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(aRef);
  EXPECT_THROW(aRef->label, MissingObjectError);
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("c:OnUpdate", "c:OnLateUpdate"));
}

TEST_F(Lifecycle, DestroyedComponentLeavesItsEntity) {
  Entity* e = Entity::Create("E");
  auto* p = AddProbe(e, "p");
  Take();
  // Destroy only queues the component. It still gets a full frame, its first OnStart included,
  // before OnDisable and OnDestroy.
  rt->Destroy(p);
  EXPECT_EQ(e->GetComponent<Probe>(), p);  // still found until the end of the frame
  rt->Step();
  EXPECT_EQ(e->GetComponent<Probe>(), nullptr);
  EXPECT_THAT(Take(), ElementsAre("p:OnStart", "p:OnUpdate", "p:OnLateUpdate", "p:OnDisable",
                                  "p:OnDestroy"));
}

TEST_F(Lifecycle, ThrowingUpdateIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  Entity* e = Entity::Create("Bad");
  auto* bad = AddProbe(e, "bad");
  // The exception ends only this one callback. The same component still gets its OnLateUpdate and
  // stays enabled, so the second frame throws again and brings the error count to two.
  bad->throwOnUpdate = true;
  AddProbe(Entity::Create("Good"), "good");
  Take();
  rt->Step();
  EXPECT_THAT(Take(), ElementsAre("bad:OnStart", "good:OnStart", "bad:OnUpdate", "good:OnUpdate",
                                  "bad:OnLateUpdate", "good:OnLateUpdate"));
  EXPECT_TRUE(log.Contains("Probe.OnUpdate on 'Bad' failed: probe failure", LogLevel::Error));
  rt->Step();
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(Lifecycle, QueriesMatchSubclassesInDepthFirstOrderAndSkipInactive) {
  struct Special : Probe {};
  Entity* root = Entity::Create("Root");
  Entity* a = Entity::Create("A", &root->GetTransform());
  Entity* a1 = Entity::Create("A1", &a->GetTransform());
  Entity* b = Entity::Create("B", &root->GetTransform());
  AddProbe(a1, "a1");
  AddProbe(b, "b");
  auto* special = b->AddComponent<Special>();
  auto all = root->GetComponentsInChildren<Probe>();
  // A1 lies under A, which was created before B, so its probe comes first; on B itself the
  // components follow the order they were added in.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->label, "a1");
  EXPECT_EQ(all[2], special);
  EXPECT_EQ(root->GetComponentInChildren<Special>(), special);
  // Switching A off hides the probe on A1 below it, so the first match moves on to B. Passing true
  // brings inactive objects back into the search.
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Probe>()->label, "b");
  EXPECT_EQ(root->GetComponentInChildren<Probe>(true)->label, "a1");
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 3u);
  // The upward search begins at the entity itself, so A1 finds its own probe.
  EXPECT_EQ(a1->GetComponentInParent<Probe>(true)->label, "a1");
  EXPECT_EQ(b->GetComponentInParent<Quiet>(), nullptr);
}

TEST_F(Lifecycle, AddComponentByRegisteredName) {
  LogCapture log;
  Entity* e = Entity::Create("E");
  Component* c = e->AddComponent("Probe");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetTypeName(), "Probe");
  // An unknown name gives null and a logged error, not an exception, so callers have to check the
  // result.
  EXPECT_EQ(e->AddComponent("NoSuchThing"), nullptr);
  EXPECT_TRUE(log.Contains("no component type named 'NoSuchThing'", LogLevel::Error));
}

TEST_F(Lifecycle, QuietComponentsAreSkippedByThePhaseLoops) {
  Entity* e = Entity::Create("E");
  auto* q = e->AddComponent<Quiet>();
  // The mask tells the phase loops which per-frame callbacks a component wants. Zero keeps it out
  // of them; a probe has the update and late-update bits, and its OnStart adds none.
  EXPECT_EQ(q->Phases(), 0u);
  EXPECT_EQ(AddProbe(e, "p")->Phases(), static_cast<uint32_t>(kPhaseUpdate | kPhaseLateUpdate));
}

TEST_F(Lifecycle, LayersAndTagsComeFromTheProjectTable) {
  EXPECT_EQ(rt->Layers().NameToLayer("Target"), 8);
  // An unknown name gives -1, which lies outside the layer numbers and so cannot be mistaken for
  // one.
  EXPECT_EQ(rt->Layers().NameToLayer("Nope"), -1);
  EXPECT_EQ(rt->Layers().LayerToName(5), "UI");
  EXPECT_TRUE(rt->Layers().HasTag("MainCamera"));
}

}  // namespace
}  // namespace engine::test
