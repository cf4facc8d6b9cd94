// The time-scale service and the phase service of the application root.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/application_behaviour.h"
#include "framework/c_phase.h"
#include "framework/c_time.h"
#include "framework/register_services.h"
#include "platform/core/log.h"
#include "platform/register_engine.h"
#include "support/probe.h"

using namespace sniper;

namespace {

using engine::Entity;
using engine::Value;

// Tests CTime, which eases the game's time scale towards a requested value, and CPhase, which
// holds one current PhaseBehaviour. A requester of CTime is known by its Value instance: ON adds
// it and aims at its value, OFF removes it, and the scale returns to 1 once the list is empty.
// Settle() steps until CTime has switched itself off, which marks the end of a transition. The
// test phases add their names to the static list below when closed, and SetUp empties it because
// it outlives each test.
std::vector<std::string>& Closed() {
  static std::vector<std::string> names;
  return names;
}

class TestPhase : public PhaseBehaviour {
 public:
  void Close() override { Closed().push_back("TestPhase"); }
};

class OtherPhase : public PhaseBehaviour {
 public:
  void Close() override { Closed().push_back("OtherPhase"); }
};

class TimePhaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Closed().clear();
    clock = std::make_shared<engine::ManualClock>(0.125);
    engine::RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/framework";
    o.clock = clock;
    o.readBuildList = false;
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    RegisterFrameworkServices(rt->Types());
    // Registration lets CPhase create this type from its name. OtherPhase is only created through
    // the template form and is left out.
    rt->Types().Register<TestPhase>("TestPhase");

    Entity* root = Entity::Create("Application");
    // The services are added before the root becomes active, so that it finds both on its child
    // when it wakes.
    root->SetActive(false);
    root->AddComponent<ApplicationBehaviour>();
    Entity* services = Entity::Create("Services", &root->GetTransform());
    time = services->AddComponent<CTime>();
    phase = services->AddComponent<CPhase>();
    root->SetActive(true);
    ASSERT_EQ(ApplicationBehaviourBase::This->Time.Get(), time);
    ASSERT_EQ(ApplicationBehaviourBase::This->Phase.Get(), phase);
    rt->Step();
  }
  void TearDown() override {
    rt.reset();
    ApplicationBehaviourBase::This.Reset();
  }

  // Steps until the service switches itself off (or a bound is reached).
  int Settle(int bound = 400) {
    int frames = 0;
    // The bound is needed because a transition towards 0 does not finish; the loop then returns
    // the bound itself.
    while (time->IsEnabled() && frames < bound) {
      rt->Step();
      ++frames;
    }
    return frames;
  }
  float Scale() { return rt->GetTime().timeScale; }

  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Runtime> rt;
  CTime* time = nullptr;
  CPhase* phase = nullptr;
  // Both boxes hold 1 but are separate instances, so CTime treats them as two requesters.
  Value a = Value::Box(1);
  Value b = Value::Box(1);
};

TEST_F(TimePhaseTest, TimeIsOffUntilARequestAndEasesBySineOfProgressSquared) {
  EXPECT_FALSE(time->IsEnabled());
  EXPECT_FLOAT_EQ(time->Get(), 1);

  time->ON(a, 0.5f, 1);
  EXPECT_TRUE(time->IsEnabled());
  rt->Step();  // one frame of 0.125 s of game time at scale 1
  // Progress after one frame is 0.125 of the 1 s duration. Squared it is 0.015625, the sine of
  // that share of a quarter turn is about 0.0245, and the scale drops from 1 to about 0.988.
  const float k = std::sin(std::pow(0.125f, 2.0f) * 3.1415927f / 2);
  EXPECT_FLOAT_EQ(Scale(), 1 - 0.5f * k);
  EXPECT_FLOAT_EQ(time->fLerp, 0.125f);
}

TEST_F(TimePhaseTest, ASecondRequestOfTheSameInstanceIsIgnoredAndOffEasesBackToOne) {
  time->ON(a, 0.2f, 0.5f);
  // If this call were accepted, the target would become 0 and the speed would change. Both checks
  // below show the first request still in force.
  time->ON(a, 0);
  EXPECT_EQ(time->GetList().size(), 1u);
  EXPECT_FLOAT_EQ(time->fEnd, 0.2f);
  // The speed is one over the duration, so 0.5 s gives 2.
  EXPECT_FLOAT_EQ(time->fSpeed, 2);
  Settle();
  EXPECT_FALSE(time->IsEnabled());
  EXPECT_FLOAT_EQ(Scale(), 0.2f) << "the last frame lands on the target even when it overshoots";

  time->OFF(a);
  EXPECT_TRUE(time->GetList().empty());
  // The way back starts from the scale in force, not from the value it had before the request.
  EXPECT_FLOAT_EQ(time->fStart, 0.2f);
  Settle();
  EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(TimePhaseTest, TheScaleReturnsOnlyWhenTheLastRequesterLeaves) {
  time->ON(a, 0.5f, 0.25f);
  Settle();
  time->ON(b, 0.25f, 0.25f);
  Settle();
  EXPECT_FLOAT_EQ(Scale(), 0.25f) << "a new requester restarts the transition towards its value";

  time->OFF(a);
  // One requester is left, so its release starts no transition and the scale stays where the later
  // request put it.
  EXPECT_FALSE(time->IsEnabled());
  rt->Run(10);
  EXPECT_FLOAT_EQ(Scale(), 0.25f);

  // The callback form reads the requester from its first argument. This is the last one, so the
  // scale now eases back to 1.
  time->funcOFF(b, {});
  Settle();
  EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(TimePhaseTest, EmptyRequestersAndZeroDurations) {
  // An empty Value cannot identify a requester, so nothing is listed and the service stays off.
  time->ON(Value(), 0.5f);
  time->OFF(Value());
  time->funcOFF(Value(), a);
  EXPECT_FALSE(time->IsEnabled());
  EXPECT_TRUE(time->GetList().empty());

  // A duration of 0 cannot be eased over; the scale is set in the next frame.
  time->ON(a, 0.3f, 0);
  EXPECT_EQ(Settle(), 1);
  EXPECT_FLOAT_EQ(Scale(), 0.3f);
}

TEST_F(TimePhaseTest, TowardsZeroTheTransitionSlowsAndNeverCompletes) {
  // Progress is counted in game time, which the transition itself slows down. As the scale nears 0
  // each frame adds less, so even 200 frames, 25 s of real time, do not complete a transition of 1
  // s.
  time->ON(a, 0, 1);
  EXPECT_EQ(Settle(200), 200);
  EXPECT_TRUE(time->IsEnabled());
  EXPECT_GT(Scale(), 0);
  EXPECT_LT(Scale(), 0.2f);
}

TEST_F(TimePhaseTest, ResetRestoresTheScaleAtOnceAndEndsTheTransition) {
  time->ON(a, 0.2f, 1);
  // Three frames stop well short of the end, since even at full speed a transition of 1 s takes
  // eight.
  rt->Run(3);
  time->Reset();
  EXPECT_FLOAT_EQ(Scale(), 1);
  EXPECT_TRUE(time->GetList().empty());
  rt->Run(10);
  EXPECT_FLOAT_EQ(Scale(), 1) << "no requester is left to release a transition that kept running";
}

TEST_F(TimePhaseTest, ARequestBeforeTheFirstFrameIsKept) {
  Entity* e = Entity::Create("LateTime");
  auto* fresh = e->AddComponent<CTime>();
  // The request comes before the component has had a frame, so its start-up must not clear the
  // list or switch it off.
  fresh->ON(a, 0.5f, 0.25f);
  rt->Run(8);
  EXPECT_FLOAT_EQ(Scale(), 0.5f);
  EXPECT_FALSE(fresh->IsEnabled());
}

TEST_F(TimePhaseTest, ANewPhaseClosesAndDestroysTheOldOne) {
  TestPhase* first = phase->ON<TestPhase>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(phase->m_behaviour.Get(), first);
  engine::Ref<TestPhase> firstRef(first);

  OtherPhase* second = phase->ON<OtherPhase>();
  // Close runs inside the call that brings the new phase, while the old component goes only with
  // the next step. That is why its Ref is tested after the step.
  EXPECT_EQ(Closed(), std::vector<std::string>{"TestPhase"});
  EXPECT_EQ(phase->m_behaviour.Get(), second);
  // Phases are components on the service's own entity, not entities of their own.
  EXPECT_EQ(&second->GetEntity(), &phase->GetEntity());
  rt->Step();
  EXPECT_FALSE(firstRef);
  EXPECT_EQ(phase->GetEntity().GetComponents<PhaseBehaviour>().size(), 1u);

  phase->Reset();
  EXPECT_EQ(Closed(), (std::vector<std::string>{"TestPhase", "OtherPhase"}));
  EXPECT_FALSE(phase->m_behaviour);
  // With no phase left there is nothing to close, so a repeated Reset adds no name.
  phase->Reset();
  EXPECT_EQ(Closed().size(), 2u);
}

TEST_F(TimePhaseTest, PhasesByNameAnswerNoneForWhatIsNotAPhase) {
  engine::LogCapture log;
  PhaseBehaviour* named = phase->ON("TestPhase");
  ASSERT_NE(dynamic_cast<TestPhase*>(named), nullptr);
  EXPECT_EQ(phase->ON(""), nullptr);
  EXPECT_EQ(phase->m_behaviour.Get(), named) << "an empty type leaves the phase alone";
  EXPECT_TRUE(Closed().empty());
  // Unlike an empty name, an unknown one costs the running phase, so a failed request leaves no
  // phase at all.
  EXPECT_EQ(phase->ON("NoSuchType"), nullptr);
  EXPECT_EQ(Closed().size(), 1u) << "the old phase is reset first";
  // CTime can be created by name but is not a PhaseBehaviour, so the service takes it off again
  // and logs a warning.
  EXPECT_EQ(phase->ON("CTime"), nullptr);
  EXPECT_TRUE(log.Contains("CPhase: 'CTime' is not a phase", engine::LogLevel::Warning));
  // Removal takes effect with the step. The one CTime that remains is the service added in SetUp.
  rt->Step();
  EXPECT_EQ(phase->GetEntity().GetComponents<CTime>().size(), 1u)
      << "the stray component is removed";
}

}  // namespace
