#include <gtest/gtest.h>

#include "framework/library.h"
#include "gameplay/enable_behaviour.h"
#include "support/probe.h"

namespace {

using namespace engine;
using EnableTest = engine::test::RuntimeTest;

// Adds the component to an inactive entity, then switches the entity on, as a
// scene load would.
EnableBehaviour* Pending(Entity* e, ENABLE moment, bool enabled) {
  e->SetActive(false);
  auto* eb = e->AddComponent<EnableBehaviour>();
  eb->OnStartMoment = moment;
  eb->Enabled = enabled;
  e->SetActive(true);
  return eb;
}

TEST_F(EnableTest, EachMomentAppliesTheFlagOnceAndRemovesTheComponent) {
  struct Case {
    ENABLE moment;
    bool activeAfterCreation, activeAfterFrame, staysOnEntity;
  };
  const Case cases[] = {
      {ENABLE::NOTHING, false, false, false}, {ENABLE::AWAKE, false, false, false},
      {ENABLE::START, true, false, false},    {ENABLE::UPDATE, true, false, false},
      {ENABLE::ENABLE, true, true, true},     {ENABLE::END, true, true, true},
  };
  for (const Case& c : cases) {
    Entity* e = Entity::Create("E");
    EnableBehaviour* eb = Pending(e, c.moment, false);
    EXPECT_EQ(e->IsActiveSelf(), c.activeAfterCreation) << static_cast<int>(c.moment);
    rt->Step();
    EXPECT_EQ(e->IsActiveSelf(), c.activeAfterFrame) << static_cast<int>(c.moment);
    EXPECT_EQ(e->GetComponent<EnableBehaviour>() != nullptr, c.staysOnEntity)
        << static_cast<int>(c.moment);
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
