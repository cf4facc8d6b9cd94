/*
 * Checks how framework components fill their caches and how the application root finds its
 * services. Small test classes override the creation step to count or record, and several entities
 * are built inactive, because their creation steps then wait until the entity is switched on and
 * the test decides what runs first. The later tests build a root with children and look at which
 * services it picked up, then at callbacks that wait for an asynchronous operation.
 */
#include <gtest/gtest.h>

#include "framework/application_behaviour.h"
#include "framework/c_time.h"
#include "framework/entity_behaviour.h"
#include "framework/framework_behaviour.h"
#include "framework/game_service.h"
#include "framework_fixture.h"
#include "platform/scene/scene.h"

using namespace sniper;

namespace framework_test {
namespace {

// Counts its creation steps; reads another component's caches from inside one.
class Counted : public FrameworkBehaviour {
 public:
  int steps = 0;
  void OnCreate() override {
    ++steps;
    FrameworkBehaviour::OnCreate();
  }
};

class AsksFirst : public TransformBehaviour {
 public:
  engine::Transform* seen = nullptr;
  // Asks for its own transform before running the base step.
  void OnCreate() override {
    // An accessor that reacted to the empty cache by starting this step again would never return.
    seen = Transform();
    TransformBehaviour::OnCreate();
  }
};

class Rect : public UIRectBehaviour {};

class Reader : public engine::Component {
 public:
  Counted* other = nullptr;
  engine::Entity* seen = nullptr;
  void OnCreate() override { seen = other->_Entity(); }
};

using BehaviourTest = FrameworkTest;

TEST_F(BehaviourTest, AccessorRunsTheMostDerivedCreationStepOnceBeforeTheEngineDoes) {
  engine::Entity* e = engine::Entity::Create("E");
  // The inactive entity holds back the engine's creation step, so the accessor below has to run
  // it: Transform() takes steps to 1, and _Entity() finds the cache filled and leaves it there.
  e->SetActive(false);
  auto* counted = e->AddComponent<Counted>();
  EXPECT_EQ(counted->Transform(), &e->GetTransform());
  EXPECT_EQ(counted->_Entity(), e);
  EXPECT_EQ(counted->steps, 1);
  e->SetActive(true);  // the engine's own creation step: harmless a second time
  EXPECT_EQ(counted->steps, 2);
  EXPECT_EQ(counted->m_entity.Get(), e);
}

TEST_F(BehaviourTest, AnotherComponentsCreationStepMayUseOneNotYetCreated) {
  engine::Entity* e = engine::Entity::Create("E");
  e->SetActive(false);
  auto* reader = e->AddComponent<Reader>();
  auto* counted = e->AddComponent<Counted>();
  // Has to be set before activation, since Reader's creation step dereferences it.
  reader->other = counted;
  e->SetActive(true);
  EXPECT_EQ(reader->seen, e);
  // One step comes from Reader's access and one from the engine. Had the engine created Counted
  // first, the filled cache would have kept the count at 1.
  EXPECT_EQ(counted->steps, 2);
}

TEST_F(BehaviourTest, CreationStepAskingForItsOwnCacheDoesNotRecurse) {
  auto* c = engine::Entity::Create("E")->AddComponent<AsksFirst>();
  EXPECT_EQ(c->seen, &c->GetEntity().GetTransform());
}

TEST_F(BehaviourTest, UIRectBehaviourOnAPlainTransformStaysEmpty) {
  auto* plain = engine::Entity::Create("Plain")->AddComponent<Rect>();
  EXPECT_EQ(plain->Transform(), nullptr);
  EXPECT_EQ(plain->_Entity(), &plain->GetEntity());
  auto* ui = engine::Entity::Create("UI", true)->AddComponent<Rect>();
  EXPECT_EQ(ui->Transform(), ui->GetEntity().GetRectTransform());
}

TEST_F(BehaviourTest, RootFindsItsServicesAndFrameworkBehavioursCopyIt) {
  engine::Entity* early = engine::Entity::Create("Early");
  auto* before = early->AddComponent<Counted>();
  ApplicationBehaviour* app = MakeRoot();
  auto* after = engine::Entity::Create("Late")->AddComponent<Counted>();
  EXPECT_TRUE(ApplicationBehaviourBase::IsStartup());
  EXPECT_EQ(ApplicationBehaviourBase::This.Get(), app);
  EXPECT_NE(app->MessageQueue.Get(), nullptr);
  // The root is copied in the creation step, so a component created before the root exists stays
  // without it.
  EXPECT_FALSE(before->app);
  EXPECT_EQ(after->app.Get(), app);
  EXPECT_EQ(app->MessageQueue->app.Get(), app);  // a service created after the root step
}

class TestGame : public GameService {
 public:
  void NextStage() override {}
  void StageRestart() override {}
};

TEST_F(BehaviourTest, ServicesAreFoundDepthFirstAndNotBelowAnInactiveEntity) {
  engine::Entity* root = engine::Entity::Create("Application");
  root->SetActive(false);
  auto* app = root->AddComponent<ApplicationBehaviour>();
  engine::Entity* hidden = engine::Entity::Create("Hidden", &root->GetTransform());
  // Hidden stays inactive when the root is switched on, so its CTime is skipped, yet the search
  // goes on to its sibling and finds Game two levels below the root.
  hidden->SetActive(false);
  hidden->AddComponent<CTime>();
  engine::Entity* services = engine::Entity::Create("Services", &root->GetTransform());
  auto* game = engine::Entity::Create("Game", &services->GetTransform())->AddComponent<TestGame>();
  root->SetActive(true);
  EXPECT_EQ(app->Game.Get(), game);
  EXPECT_FALSE(app->Time);
  EXPECT_FALSE(app->MessageQueue);
}

TEST_F(BehaviourTest, RootOfAnotherClassLeavesThisEmpty) {
  class OtherRoot : public ApplicationBehaviourBase {};
  engine::Entity::Create("Other")->AddComponent<OtherRoot>();
  EXPECT_FALSE(ApplicationBehaviourBase::IsStartup());
}

TEST_F(BehaviourTest, WaitThenCallNeedsAWaitAndCallsOnlyASetCallback) {
  ApplicationBehaviour* app = MakeRoot();
  Recorder* rec = MakeRecorder();
  app->WaitThenCall(nullptr, rec->A());
  rt->Run(3);
  EXPECT_EQ(Recorder::Take(), "");

  auto op = std::make_shared<engine::AsyncOperation>();
  app->WaitThenCall(op, engine::Callback());
  app->WaitThenCall(op, rec->B(), engine::Value::Box(5));
  // The empty callback still gets a task of its own; the null wait above left none.
  EXPECT_EQ(rt->TaskCount(), 2u);
  rt->Step();
  EXPECT_EQ(Recorder::Take(), "");
  op->Complete();
  rt->Step();
  ASSERT_EQ(Recorder::calls.size(), 1u);
  EXPECT_EQ(*Recorder::calls[0].wParam.As<int>(), 5);
  Recorder::Take();
  rt->Step();
  EXPECT_EQ(rt->TaskCount(), 0u);
}

}  // namespace
}  // namespace framework_test
