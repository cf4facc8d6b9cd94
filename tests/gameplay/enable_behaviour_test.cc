#include <gtest/gtest.h>

#include <string>

#include "framework/library.h"
#include "gameplay/enable_behaviour.h"
#include "support/probe.h"

using namespace sniper;

namespace {

using namespace engine;
using EnableTest = engine::test::RuntimeTest;

// Adds the component to an inactive entity, with a probe after it, then switches
// the entity on, as a scene load would.
EnableBehaviour* Pending(Entity* e, ENABLE moment, bool enabled) {
  e->SetActive(false);
  auto* eb = e->AddComponent<EnableBehaviour>();
  eb->OnStartMoment = moment;
  eb->Enabled = enabled;
  e->AddComponent<test::Probe>();
  e->SetActive(true);
  return eb;
}

bool Started() {
  for (const std::string& line : test::Journal())
    if (line == "probe:OnStart") return true;
  return false;
}

// Before the first frame (START) comes ahead of the next component's own start, which then
// never runs; at the first frame (UPDATE) every component of the entity has started.
TEST_F(EnableTest, EachMomentAppliesTheFlagOnceAndRemovesTheComponent) {
  struct Case {
    ENABLE moment;
    bool activeAfterCreation, activeAfterFrame, staysOnEntity, nextComponentStarted;
  };
  const Case cases[] = {
      {ENABLE::NOTHING, false, false, false, false}, {ENABLE::AWAKE, false, false, false, false},
      {ENABLE::START, true, false, false, false},    {ENABLE::UPDATE, true, false, false, true},
      {ENABLE::ENABLE, true, true, true, true},      {ENABLE::END, true, true, true, true},
  };
  for (const Case& c : cases) {
    test::Journal().clear();
    Entity* e = Entity::Create("E");
    EnableBehaviour* eb = Pending(e, c.moment, false);
    EXPECT_EQ(e->IsActiveSelf(), c.activeAfterCreation) << static_cast<int>(c.moment);
    rt->Step();
    EXPECT_EQ(e->IsActiveSelf(), c.activeAfterFrame) << static_cast<int>(c.moment);
    EXPECT_EQ(e->GetComponent<EnableBehaviour>() != nullptr, c.staysOnEntity)
        << static_cast<int>(c.moment);
    EXPECT_EQ(Started(), c.nextComponentStarted) << static_cast<int>(c.moment);
    if (c.staysOnEntity) {
      EXPECT_FALSE(eb->IsEnabled()) << "it disables itself after a frame";
    }
  }
}

TEST_F(EnableTest, ActiveCancelsAPendingChange) {
  Entity* e = Entity::Create("E");
  Pending(e, ENABLE::START, false);
  LibraryBase::Active(e);
  rt->Step();
  EXPECT_TRUE(e->IsActiveSelf());
  EXPECT_EQ(e->GetComponent<EnableBehaviour>(), nullptr);
}

}  // namespace
