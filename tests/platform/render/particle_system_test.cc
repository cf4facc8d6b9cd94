/*
 * Checks emission, ageing, play control and colour by running 0.1 s frames and reading back
 * particle counts and fields. Most tests start from MakeSystem, whose systems emit nothing until a
 * test adds a burst or a rate and calls Play. A particle is not aged in the frame that emits it,
 * so after n frames one from the first frame is (n - 1) x 0.1 s old, and the expected numbers
 * depend on this. Tests that loop over cases destroy each system before making the next.
 */
#include <gmock/gmock.h>

#include "platform/core/transform.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

using RenderParticles = RenderTest;

// A system that waits to be played; frames are 0.1 s.
ParticleSystem* MakeSystem(const std::string& name, Transform* parent = nullptr) {
  Entity* e = parent ? Entity::Create(name, parent) : Entity::Create(name);
  // The entity is switched off before the component is added, so play-on-awake can be turned off
  // before activation would act on it.
  e->SetActive(false);
  auto* ps = e->AddComponent<ParticleSystem>();
  ps->SetPlayOnAwake(false);
  // Particles that live 100 s outlast the test, so a count shows everything emitted unless a test
  // sets a shorter life.
  ps->Main().startLifetime = 100;
  ps->Emission().rateOverTime = 0;
  e->SetActive(true);
  return ps;
}

TEST_F(RenderParticles, BurstEmitsOnceAndItsParticlesDieAtTheirLifetime) {
  ParticleSystem* ps = MakeSystem("Blood");
  ps->Main().duration = 1;
  ps->Main().looping = false;
  ps->Main().startLifetime = 0.45f;
  // Each burst is a time in seconds and a count.
  ps->Emission().bursts = {{0, 10}, {0.25f, 5}};
  ps->Play();
  EXPECT_TRUE(ps->IsPlaying());
  rt->Step();
  EXPECT_EQ(ps->GetParticleCount(), 10u);
  rt->Run(2);  // the third frame covers 0.2 to 0.3 s
  EXPECT_EQ(ps->GetParticleCount(), 15u);
  rt->Run(3);  // the first ten are 0.5 s old
  EXPECT_EQ(ps->GetParticleCount(), 5u);
  // After eight frames the five from the third frame are 0.5 s old as well and die. The system
  // itself plays on until the tenth frame completes its 1 s duration.
  rt->Run(2);
  EXPECT_EQ(ps->GetParticleCount(), 0u);
  EXPECT_TRUE(ps->IsPlaying());  // its duration has not passed yet
  rt->Run(2);
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(RenderParticles, RateEmitsOverTheDurationAndLoopsOnlyWhenLooping) {
  struct Case {
    bool looping;
    int frames;
    // Counts the particles from the rate alone, one per frame; the bursts are added in the check.
    size_t expected;
  } cases[] = {{false, 5, 5}, {false, 20, 10}, {true, 20, 20}, {true, 35, 35}};
  for (auto& c : cases) {
    ParticleSystem* ps = MakeSystem("Rain");
    ps->Main().duration = 1;
    ps->Main().looping = c.looping;
    ps->Emission().rateOverTime = 10;
    // A burst at time zero fires again at the start of each loop.
    ps->Emission().bursts = {{0, 2}};
    ps->Play();
    rt->Run(c.frames);
    // Rounds up to the cycles begun: 35 frames give 44 / 10 = 4, so 35 + 2 x 4 = 43 particles.
    // Without looping there is one cycle, and 20 frames give 10 + 2 = 12.
    size_t cycles = c.looping ? (c.frames + 9) / 10 : 1;
    EXPECT_EQ(ps->GetParticleCount(), c.expected + 2 * cycles)
        << (c.looping ? "looping, " : "once, ") << c.frames << " frames";
    rt->Destroy(&ps->GetEntity());
  }
}

TEST_F(RenderParticles, MaxParticlesCapsTheCount) {
  ParticleSystem* ps = MakeSystem("Dense");
  ps->Main().maxParticles = 7;
  // A burst larger than the cap is cut down to fit, not refused as a whole.
  ps->Emission().bursts = {{0, 30}};
  ps->Play();
  rt->Step();
  EXPECT_EQ(ps->GetParticleCount(), 7u);
}

TEST_F(RenderParticles, PlayStopAndClearReachChildSystemsByDefault) {
  ParticleSystem* root = MakeSystem("Effect");
  ParticleSystem* child = MakeSystem("Sparks", &root->GetTransform());
  for (auto* ps : {root, child}) ps->Emission().bursts = {{0, 3}};
  child->Play(false);
  EXPECT_FALSE(root->IsPlaying());
  // Stops the child first, so that finding it playing afterwards proves the root's Play reached
  // it.
  child->Stop();
  root->Play();
  EXPECT_TRUE(root->IsPlaying() && child->IsPlaying());
  rt->Step();
  EXPECT_EQ(child->GetParticleCount(), 3u);

  root->Stop();
  EXPECT_FALSE(child->IsPlaying());
  // Passing false asks about this system alone; the default also counts its children.
  EXPECT_TRUE(child->IsAlive(false));  // stopped particles live on
  rt->Step();
  EXPECT_EQ(child->GetParticleCount(), 3u);
  root->Clear(false);
  EXPECT_EQ(root->GetParticleCount(), 0u);
  EXPECT_TRUE(root->IsAlive());  // through the child
  root->Clear();
  EXPECT_FALSE(root->IsAlive());
}

TEST_F(RenderParticles, PlayOnAwakeStartsOnEveryActivation) {
  Entity* e = Entity::Create("Impact");
  e->SetActive(false);
  // Built by hand because MakeSystem turns play-on-awake off, and here the component's default is
  // under test.
  auto* ps = e->AddComponent<ParticleSystem>();
  ps->Main().looping = false;
  ps->Main().duration = 0.2f;
  ps->Main().startLifetime = 0.1f;
  EXPECT_FALSE(ps->IsPlaying());
  e->SetActive(true);
  EXPECT_TRUE(ps->IsPlaying());
  // Half a second outlasts the 0.2 s duration and the 0.1 s lifetime, so the system has ended by
  // itself before it is activated again.
  rt->Run(5);
  EXPECT_FALSE(ps->IsPlaying());
  e->SetActive(false);
  e->SetActive(true);
  EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(RenderParticles, PlayedWhileInactiveItSimulatesOnceActive) {
  ParticleSystem* ps = MakeSystem("Surprise");
  ps->Emission().bursts = {{0, 4}};
  ps->GetEntity().SetActive(false);
  // Play is remembered while the entity is inactive but its time stands still, so the burst at
  // time zero is still due after activation.
  ps->Play();
  EXPECT_TRUE(ps->IsPlaying());
  rt->Step();
  EXPECT_EQ(ps->GetParticleCount(), 0u);
  ps->GetEntity().SetActive(true);
  rt->Step();
  EXPECT_EQ(ps->GetParticleCount(), 4u);
}

TEST_F(RenderParticles, SimulationFollowsGameTimeAndGravity) {
  ParticleSystem* ps = MakeSystem("Drop");
  // With no starting speed, gravity is the only source of velocity.
  ps->Main().startSpeed = 0;
  ps->Main().gravityModifier = 1;
  ps->Main().simulationSpace = ParticleSimulationSpace::World;
  ps->Emission().bursts = {{0, 1}};
  ps->Play();
  rt->Step();
  rt->GetTime().timeScale = 0;
  // At a time scale of zero these five frames add no age, so the comparison with zero can be
  // exact.
  rt->Run(5);
  ASSERT_EQ(ps->GetParticleCount(), 1u);
  EXPECT_EQ(ps->GetParticles()[0].age, 0);
  rt->GetTime().timeScale = 1;
  // Ten frames of 0.1 s make one second, after which the fall speed equals kGravity.
  rt->Run(10);
  EXPECT_NEAR(ps->GetParticles()[0].age, 1, 1e-4f);
  EXPECT_NEAR(ps->GetParticles()[0].velocity.y, -ParticleSystem::kGravity, 1e-3f);
}

TEST_F(RenderParticles, WorldSpaceParticlesStayWhenTheEmitterMoves) {
  for (auto space : {ParticleSimulationSpace::World, ParticleSimulationSpace::Local}) {
    ParticleSystem* ps = MakeSystem("Smoke");
    ps->Main().startSpeed = 0;
    ps->Main().simulationSpace = space;
    // Without a shape the particle starts exactly at the emitter, so x is 1 before the move.
    ps->Shape().enabled = false;
    ps->GetTransform().SetPosition({1, 0, 0});
    ps->Emission().bursts = {{0, 1}};
    ps->Play();
    rt->Step();
    ps->GetTransform().SetPosition({5, 0, 0});
    // No frame runs between the move and this read: a local particle is placed by the emitter's
    // current transform and gives 5, a world one keeps 1.
    Vec3 at = ps->WorldPosition(ps->GetParticles().at(0));
    EXPECT_FLOAT_EQ(at.x, space == ParticleSimulationSpace::World ? 1 : 5);
    rt->Destroy(&ps->GetEntity());
  }
}

TEST_F(RenderParticles, SameSeedGivesTheSameParticles) {
  std::vector<Vec3> runs[2];
  for (auto& positions : runs) {
    ParticleSystem* ps = MakeSystem("Seeded");
    // The seed is set before Play so that it governs the burst's random positions.
    ps->SetRandomSeed(42);
    ps->Shape().shapeType = ParticleShapeType::Sphere;
    ps->Emission().bursts = {{0, 8}};
    ps->Play();
    rt->Step();
    for (auto& p : ps->GetParticles()) positions.push_back(p.position);
    rt->Destroy(&ps->GetEntity());
  }
  ASSERT_EQ(runs[0].size(), 8u);
  EXPECT_EQ(runs[0], runs[1]);
  // Guards against a false pass in which every particle sits at the same point.
  EXPECT_NE(runs[0][0], runs[0][1]);
}

TEST_F(RenderParticles, ColourBlendsOverLifetimeAndTheRendererIsARenderer) {
  ParticleSystem* ps = MakeSystem("Fade");
  ps->Main().startLifetime = 1;
  ps->Main().startColor = {1, 0, 0, 1};
  ps->ColorOverLifetime() = {true, {1, 1, 1, 1}, {1, 1, 1, 0}};
  ps->Emission().bursts = {{0, 1}};
  ps->GetEntity().AddComponent<ParticleSystemRenderer>();
  ps->Play();
  rt->Run(6);  // 0.5 s old
  ASSERT_EQ(ps->GetParticleCount(), 1u);
  // Halfway through a 1 s life, alpha has gone from 1 to 0.5. Red stays 1 because the blend is
  // white at both ends.
  EXPECT_NEAR(ps->GetParticles()[0].color.a, 0.5f, 1e-4f);
  EXPECT_EQ(ps->GetParticles()[0].color.r, 1);
  EXPECT_EQ(ps->GetEntity().GetComponentsInChildren<Renderer>().size(), 1u);
}

}  // namespace
}  // namespace engine::test
