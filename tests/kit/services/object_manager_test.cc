/*
 * Exercises entity pooling through ObjectManager's static calls. Pull takes an instance from the
 * pool found by the template's name, or makes one; Push switches an instance off and returns it,
 * and ReservePush does that after a wait. A pulled instance leaves the idle list but stays a child
 * of the pool's holder, so idle counts and child counts are checked separately. The pools need a
 * live manager, which the fixture adds before each test, and a destroyed entity is gone only after
 * the frame ends, hence the Step calls after Destroy.
 */
#include "kit/services/object_manager.h"

#include <gmock/gmock.h>

#include "platform/core/log.h"
#include "platform/scene/resources.h"
#include "support/probe.h"

using namespace kit;

namespace engine::test {
namespace {

class Pool : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    managerEntity = Entity::Create("Managers");
    manager = managerEntity->AddComponent<ObjectManager>();
    // A template made in code, kept out of play as resource templates are.
    bullet = Entity::Create("Bullet");
    AddProbe(bullet, "bullet");
    bullet->SetActive(false);
  }
  // Uses at(), so asking for a pool that was never made throws instead of adding an empty entry
  // that would distort the later size checks.
  InstanceSet& PoolOf(const std::string& name) { return ObjectManager::objectPool.at(name); }
  size_t Idle(const std::string& name) { return PoolOf(name).Instaces.size(); }

  Entity* managerEntity = nullptr;
  ObjectManager* manager = nullptr;
  Entity* bullet = nullptr;
};

// Counts by pull: the first makes 2 and leaves 1 idle, the second leaves 0 of 2, and the third
// makes 1 more, for 3 children and still 0 idle.
TEST_F(Pool, FirstPullMakesTwoAndHandsOutOneInactive) {
  Entity* a = ObjectManager::Pull(bullet);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetName(), "Bullet") << "no (Clone): the name finds the pool";
  EXPECT_FALSE(a->IsActiveSelf());
  EXPECT_EQ(Idle("Bullet"), 1u);
  Transform* holder = PoolOf("Bullet").Parent.Get();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->GetEntity().GetName(), "Bullet");
  EXPECT_EQ(holder->GetParent(), &managerEntity->GetTransform());
  EXPECT_NE(PoolOf("Bullet").Instaces[0].Get(), a);

  // The second takes the idle one; the third finds the pool empty and makes exactly one.
  Entity* b = ObjectManager::Pull(bullet);
  EXPECT_NE(b, a);
  EXPECT_EQ(Idle("Bullet"), 0u);
  EXPECT_EQ(holder->GetChildCount(), 2u);
  Entity* c = ObjectManager::Pull(bullet);
  EXPECT_NE(c, b);
  EXPECT_EQ(holder->GetChildCount(), 3u);
  EXPECT_EQ(Idle("Bullet"), 0u);
}

TEST_F(Pool, PushTakesBackOnceAndPullHandsItOutAgain) {
  Entity* a = ObjectManager::Pull(bullet);
  // Detached and switched on as an instance in use would be, so that Push has both changes to
  // undo.
  a->GetTransform().SetParent(nullptr);
  a->SetActive(true);
  ObjectManager::Push(a);
  ObjectManager::Push(a);
  // One was left idle by the pull and the first Push adds one; a repeated entry would make 3 and
  // let the same instance be handed out twice.
  EXPECT_EQ(Idle("Bullet"), 2u) << "one entry for the pushed instance";
  EXPECT_FALSE(a->IsActiveSelf());
  EXPECT_EQ(a->GetTransform().GetParent(), PoolOf("Bullet").Parent.Get());
  Entity* first = ObjectManager::Pull(bullet);
  EXPECT_NE(first, a) << "oldest first";
  EXPECT_EQ(ObjectManager::Pull(bullet), a);
}

TEST_F(Pool, PushOfAnUnknownNameMakesItsPoolAndSameNamesShareOne) {
  Entity* loose = Entity::Create("Shell");
  ObjectManager::Push(loose);
  EXPECT_EQ(Idle("Shell"), 1u);
  EXPECT_FALSE(loose->IsActiveSelf());
  // Another template of the same name draws from that pool.
  Entity* other = Entity::Create("Shell");
  other->SetActive(false);
  // The pool is keyed by name alone, so the waiting Shell comes back although it is no copy of
  // this template.
  EXPECT_EQ(ObjectManager::Pull(other), loose);
  EXPECT_EQ(ObjectManager::objectPool.size(), 1u);
}

TEST_F(Pool, NewTemplateAddsIdleInstancesOfTheTemplate) {
  ObjectManager::NewTemplate(bullet, 3);
  // A count of zero or less adds nothing, which keeps the idle count at 3.
  ObjectManager::NewTemplate(bullet, 0);
  ObjectManager::NewTemplate(bullet, -2);
  ASSERT_EQ(Idle("Bullet"), 3u);
  for (auto& e : PoolOf("Bullet").Instaces) {
    EXPECT_FALSE(e->IsActiveSelf());
    EXPECT_NE(e->GetComponent<Probe>(), nullptr) << "copies carry the template's components";
  }
  // A resource template from the content works the same way.
  auto pair = rt->GetResources().LoadTemplate("Prefabs/Pair");
  ASSERT_TRUE(pair);
  Entity* copy = ObjectManager::Pull(pair.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "Pair");
  EXPECT_EQ(copy->GetChildCount(), 2u);
}

TEST_F(Pool, ADestroyedIdleInstanceIsNeverHandedOut) {
  ObjectManager::NewTemplate(bullet, 2);
  // The two idle instances cover two states: this one is already dead when Pull runs, the other is
  // merely marked for destruction. Pull has to pass over both and make a new instance.
  Entity* gone = PoolOf("Bullet").Instaces[0].Get();
  Entity* doomed = PoolOf("Bullet").Instaces[1].Get();
  rt->Destroy(gone);
  rt->Step();
  rt->Destroy(doomed);  // destruction pending until the end of this frame
  Entity* got = ObjectManager::Pull(bullet);
  ASSERT_NE(got, nullptr);
  EXPECT_NE(got, doomed);
  // The frame end carries out the pending destruction, so an instance wrongly taken from the
  // marked ones would be dead at the next check.
  rt->Step();
  EXPECT_TRUE(Alive(got));
  EXPECT_EQ(Idle("Bullet"), 0u);
}

TEST_F(Pool, ReservePushWaitsAndSkipsAnInstanceDestroyedMeanwhile) {
  Entity* a = ObjectManager::Pull(bullet);
  Entity* b = ObjectManager::Pull(bullet);
  Entity* c = ObjectManager::Pull(bullet);
  for (Entity* e : {a, b, c}) {
    e->GetTransform().SetParent(nullptr);
    e->SetActive(true);
  }
  // The last argument picks the clock: false waits on scaled time, true on real time. With
  // timeScale 0, c returns while a has to wait until the scale is 1 again.
  ObjectManager::ReservePush(a, 0.3f, false);
  ObjectManager::ReservePush(b, 0.3f, false);
  ObjectManager::ReservePush(c, 0.3f, true);
  rt->Destroy(b);
  rt->GetTime().timeScale = 0;  // scaled waits stand still, real ones run on
  rt->Run(3);
  EXPECT_FALSE(c->IsActiveSelf());
  EXPECT_TRUE(a->IsActiveSelf());
  rt->GetTime().timeScale = 1;
  rt->Run(3);
  EXPECT_FALSE(a->IsActiveSelf());
  // All three pulls left the pool empty, so the 2 are a and c; b died during its wait.
  EXPECT_EQ(Idle("Bullet"), 2u);
  EXPECT_EQ(rt->TaskCount(), 0u);
}

TEST_F(Pool, PushListPushesEveryLiveElementAndEmptiesTheList) {
  std::vector<Ref<Entity>> list{ObjectManager::Pull(bullet), ObjectManager::Pull(bullet),
                                ObjectManager::Pull(bullet)};
  rt->Destroy(list[1].Get());
  rt->Step();
  ObjectManager::PushList(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Idle("Bullet"), 2u);
}

TEST_F(Pool, ASecondManagerStandsDownAndNoneMeansNothingHappens) {
  ASSERT_NE(ObjectManager::Pull(bullet), nullptr);
  Entity* second = Entity::Create("Second");
  second->AddComponent<ObjectManager>();
  EXPECT_FALSE(second->IsActiveSelf());
  EXPECT_EQ(ObjectManager::Instance(), manager);
  // Destroying a manager may clear Instance only if that manager is the registered one.
  rt->Destroy(second);
  rt->Step();
  EXPECT_EQ(ObjectManager::Instance(), manager) << "the newcomer does not clear it";

  rt->Destroy(managerEntity);
  rt->Step();
  EXPECT_FALSE(ObjectManager::Instance());
  EXPECT_EQ(ObjectManager::Pull(bullet), nullptr);
  Entity* loose = Entity::Create("Loose");
  ObjectManager::Push(loose);
  // With no manager even a zero wait starts no task, and the entity stays active.
  ObjectManager::ReservePush(loose, 0, false);
  EXPECT_TRUE(loose->IsActiveSelf());
  EXPECT_EQ(rt->TaskCount(), 0u);

  // A new manager starts with empty pools.
  Entity::Create("Again")->AddComponent<ObjectManager>();
  // objectPool is static and outlives a manager, so entries from the destroyed one must not reach
  // its successor.
  EXPECT_TRUE(ObjectManager::objectPool.empty());
  EXPECT_NE(ObjectManager::Pull(bullet), nullptr);
}

TEST_F(Pool, MissingTemplatesAreNamed) {
  LogCapture log;
  EXPECT_EQ(ObjectManager::Pull(nullptr), nullptr);
  ObjectManager::NewTemplate(nullptr, 2);
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains("ObjectManager.Pull: no template", LogLevel::Error));
  EXPECT_TRUE(ObjectManager::objectPool.empty());
}

}  // namespace
}  // namespace engine::test
