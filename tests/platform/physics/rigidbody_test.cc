/*
 * Drives a physics world through fixed 0.02 s steps and checks where rigidbodies, their colliders
 * and their joints end up. Most tests place entities, attach a body, run a number of steps, then
 * compare transforms and velocities with a closed-form fall or a geometric bound. The physics
 * world and the entity transforms have to agree in both directions: a simulated pose is written
 * back to the transform, and a transform moved by hand carries what is jointed to it. Joint tests
 * also call Sync, which brings the world up to date without letting time pass, so that forming a
 * joint can be checked before anything falls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/physics/physics_fixture.h"

namespace engine::test {
namespace {

using BodyTest = PhysicsTest;

// Semi-implicit Euler from rest: the drop after n steps of dt under gravity g.
float Drop(int steps, float dt = 0.02f, float g = 9.81f) {
  // Velocity is updated before position, so step k moves k * g * dt * dt, and the sum of 1..n is
  // n(n+1)/2. For 50 steps that is 0.003924 * 2550 / 2 = 5.003, not the 4.905 of the continuous
  // formula; with a tolerance of 1e-3 the difference matters.
  return g * dt * dt * static_cast<float>(steps * (steps + 1)) / 2;
}

Rigidbody* AddBody(Entity* e, bool kinematic = false) {
  auto* b = e->AddComponent<Rigidbody>();
  // Written after the component is attached, so callers depend on the flag being honoured with no
  // further call.
  b->isKinematic = kinematic;
  return b;
}

TEST_F(BodyTest, DynamicBodiesFallAndWriteTheirPoseBackButKinematicOnesStay) {
  SphereCollider* ball = Sphere("Ball", {0, 10, 0});
  Rigidbody* body = AddBody(&ball->GetEntity());
  SphereCollider* held = Sphere("Held", {5, 10, 0});
  AddBody(&held->GetEntity(), true);

  rt->Run(50);
  EXPECT_NEAR(ball->GetTransform().GetPosition().y, 10 - Drop(50), 1e-3f);
  // 50 steps of 0.02 s make one second, so the speed equals g.
  EXPECT_NEAR(body->GetVelocity().y, -9.81f, 1e-3f);
  EXPECT_EQ(held->GetTransform().GetPosition(), Vec3(5, 10, 0));

  // Queries find the ball where the step left it.
  RaycastHit hit;
  // The ball's centre is near 4.997 and its radius is 0.5, so the ray going down meets its top
  // near 5.497. The held sphere at x = 5 is out of the way.
  ASSERT_TRUE(world->Raycast(Ray({0, 20, 0}, {0, -1, 0}), 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider, ball);
  EXPECT_NEAR(hit.point.y, 10 - Drop(50) + 0.5f, 1e-3f);
}

TEST_F(BodyTest, ABodyComesToRestOnAStaticCollider) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  SphereCollider* ball = Sphere("Ball", {0, 3, 0});
  AddBody(&ball->GetEntity());
  // The floor's top is at 0.5 and the ball's radius is 0.5, so the centre rests at 1. Falling
  // those 2 units takes about 32 steps; the rest of the 150 is time to settle.
  rt->Run(150);
  EXPECT_NEAR(ball->GetTransform().GetPosition().y, 1.0f, 0.05f);
}

TEST_F(BodyTest, NestedBodiesEachFollowOnlyTheirOwnSimulation) {
  // Written back parent first; otherwise the child would also be carried by its parent.
  SphereCollider* parent = Sphere("Parent", {0, 10, 0});
  AddBody(&parent->GetEntity());
  Entity* child = Place("Child", {0, 12, 0}, 0, &parent->GetTransform());
  child->AddComponent<SphereCollider>();
  AddBody(child);

  rt->Run(50);
  EXPECT_NEAR(parent->GetTransform().GetPosition().y, 10 - Drop(50), 1e-3f);
  // Carried by its parent as well, the child would fall twice the distance and end near 2 instead
  // of near 7.
  EXPECT_NEAR(child->GetTransform().GetPosition().y, 12 - Drop(50), 1e-3f);
}

TEST_F(BodyTest, ForceModesChangeVelocityByTheirRules) {
  struct Case {
    const char* name;
    ForceMode mode;
    float atOnce;     // velocity right after the call
    float afterStep;  // and after one step (and still after two)
  };
  // Mass 2, push 10 along x, one step of 0.02 s.
  const Case cases[] = {
      {"force", ForceMode::Force, 0, 10.0f / 2 * 0.02f},
      {"acceleration", ForceMode::Acceleration, 0, 10.0f * 0.02f},
      {"impulse", ForceMode::Impulse, 10.0f / 2, 10.0f / 2},
      {"velocity change", ForceMode::VelocityChange, 10, 10},
  };
  float x = 0;
  // With mass 2 the rows expect 0.1, 0.2, 5 and 10: the acceleration and velocity change modes
  // ignore mass, and the first two modes show nothing until a step has integrated them.
  for (const Case& c : cases) {
    Rigidbody* body = AddBody(Place(c.name, {x += 100, 0, 0}));
    body->mass = 2;
    body->useGravity = false;
    body->AddForce({10, 0, 0}, c.mode);
    EXPECT_NEAR(body->GetVelocity().x, c.atOnce, 1e-5f) << c.name;
    rt->Step();
    EXPECT_NEAR(body->GetVelocity().x, c.afterStep, 1e-5f) << c.name;
    // A push counts for one step. If it were kept, the force row would read 0.2 here instead of
    // 0.1.
    rt->Step();
    EXPECT_NEAR(body->GetVelocity().x, c.afterStep, 1e-5f) << c.name;
    EXPECT_EQ(body->GetVelocity().y, 0) << c.name;
  }

  // Kinematic bodies ignore forces.
  Rigidbody* frozen = AddBody(Place("Frozen", {0, 50, 0}), true);
  // An impulse shows in the velocity of a dynamic body at once, so no step is needed to see that
  // this one was ignored.
  frozen->AddForce({10, 0, 0}, ForceMode::Impulse);
  EXPECT_EQ(frozen->GetVelocity(), Vec3(0, 0, 0));
}

TEST_F(BodyTest, ExplosionForceFallsOffWithDistanceToTheNearestColliderPoint) {
  SphereCollider* near = Sphere("Near", {0, 0, 3});
  Rigidbody* nearBody = AddBody(&near->GetEntity());
  SphereCollider* outside = Sphere("Outside", {0, 0, 20});
  Rigidbody* outsideBody = AddBody(&outside->GetEntity());
  for (Rigidbody* b : {nearBody, outsideBody}) b->useGravity = false;

  // The sphere's nearest point is 2.5 from the centre: 75% of the force, through its centre.
  nearBody->AddExplosionForce(100, {0, 0, 0}, 10, 0, ForceMode::Impulse);
  // The nearest point of this sphere is 19.5 away, beyond the radius of 10, so it gets nothing.
  outsideBody->AddExplosionForce(100, {0, 0, 0}, 10, 0, ForceMode::Impulse);
  EXPECT_NEAR(nearBody->GetVelocity().z, 75, 1e-3f);
  EXPECT_NEAR(nearBody->GetVelocity().y, 0, 1e-4f);
  EXPECT_EQ(outsideBody->GetVelocity(), Vec3(0, 0, 0));

  // A zero radius gives the full force at any distance; the upwards modifier lifts.
  outsideBody->AddExplosionForce(100, {0, 0, 0}, 0, 1, ForceMode::Impulse);
  // This body was still at rest, so its velocity is this push alone. The modifier tilts the
  // direction and leaves the strength at 100.
  EXPECT_NEAR(glm::length(outsideBody->GetVelocity()), 100, 1e-2f);
  EXPECT_GT(outsideBody->GetVelocity().y, 0);
}

TEST_F(BodyTest, ABodyAddedAtRunTimeTakesOverTheEntityCollidersAndAcceptsAPushAtOnce) {
  BoxCollider* bone = Box("Bone", {0, 5, 0});
  BoxCollider* hand = Box("Hand", {1, 5, 0}, {0.5f, 0.5f, 0.5f}, 0, &bone->GetTransform());
  rt->Run(5);
  // Colliders without a body are static, so five steps of gravity leave them in place.
  EXPECT_EQ(bone->GetTransform().GetPosition(), Vec3(0, 5, 0));
  EXPECT_EQ(hand->GetAttachedRigidbody(), nullptr);

  Rigidbody* body = AddBody(&bone->GetEntity());
  body->AddForce({0, 0, 5}, ForceMode::Impulse);
  // Read before any step: the new body must already take an impulse, and the child collider must
  // already count as part of it.
  EXPECT_NEAR(body->GetVelocity().z, 5, 1e-4f);
  EXPECT_EQ(hand->GetAttachedRigidbody(), body);
  rt->Run(25);
  Vec3 p = bone->GetTransform().GetPosition();
  EXPECT_NEAR(p.y, 5 - Drop(25), 1e-2f);
  EXPECT_NEAR(p.z, 5 * 25 * 0.02f, 1e-2f);
  // The child collider moved with the body as part of it.
  EXPECT_NEAR(glm::distance(hand->GetTransform().GetPosition(), p), 1, 1e-4f);
}

TEST_F(BodyTest, DeactivatedBodiesLeaveTheWorldAndResumeWhenBack) {
  SphereCollider* ball = Sphere("Ball", {0, 10, 0});
  Rigidbody* body = AddBody(&ball->GetEntity());
  rt->Run(10);
  Vec3 before = ball->GetTransform().GetPosition();
  Vec3 velocity = body->GetVelocity();
  ball->GetEntity().SetActive(false);
  // The body leaves the world as soon as its entity is deactivated, without waiting for a step.
  EXPECT_EQ(world->BodyCount(), 0);
  rt->Run(10);
  EXPECT_EQ(ball->GetTransform().GetPosition(), before);

  ball->GetEntity().SetActive(true);
  EXPECT_EQ(body->GetVelocity(), velocity);
  rt->Step();
  // The kept velocity of about -1.96 alone gives a drop of 0.039 in this step. A body restarted
  // from rest would drop only 0.004 and fail the check.
  EXPECT_LT(ball->GetTransform().GetPosition().y, before.y + velocity.y * 0.02f + 1e-4f);

  rt->Destroy(&ball->GetEntity());
  rt->Step();
  EXPECT_EQ(world->BodyCount(), 0);
  EXPECT_EQ(world->ColliderCount(), 0);
}

TEST_F(BodyTest, ASleepingBodyStaysUntilWoken) {
  SphereCollider* ball = Sphere("Ball", {0, 10, 0});
  Rigidbody* body = AddBody(&ball->GetEntity());
  rt->Step();
  body->Sleep();
  EXPECT_TRUE(body->IsSleeping());
  Vec3 at = ball->GetTransform().GetPosition();
  rt->Run(10);
  EXPECT_EQ(ball->GetTransform().GetPosition(), at);
  body->WakeUp();
  EXPECT_FALSE(body->IsSleeping());
  rt->Run(10);
  // Ten steps from rest fall 0.216, so the bound holds whether or not sleeping cleared the
  // velocity.
  EXPECT_LT(ball->GetTransform().GetPosition().y, at.y - 0.1f);
}

TEST_F(BodyTest, AJointWithoutConnectedBodyHoldsItsBodyToTheWorld) {
  BoxCollider* held = Box("Held", {0, 5, 0});
  AddBody(&held->GetEntity());
  auto* joint = held->GetEntity().AddComponent<CharacterJoint>();
  joint->anchor = {0, 0.5f, 0};  // the top of the box
  BoxCollider* free = Box("Free", {5, 5, 0});
  AddBody(&free->GetEntity());

  rt->Run(100);
  EXPECT_TRUE(joint->IsFormed());
  EXPECT_EQ(world->FormedJointCount(), 1);
  EXPECT_LT(glm::distance(held->GetTransform().GetPosition(), Vec3(0, 5, 0)), 0.05f);
  // The unjointed box is the control: 100 steps take it down 19.8, to about -14.8, which shows
  // that gravity was acting on the held one too.
  EXPECT_LT(free->GetTransform().GetPosition().y, -10);
}

TEST_F(BodyTest, AJointFormsOnceItsConnectedBodyExistsAndFollowsIt) {
  // B hangs nothing yet: its entity is inactive, so its body is not in the world.
  Entity* top = Place("Top", {0, 10, 0});
  top->SetActive(false);
  top->AddComponent<SphereCollider>();
  // Kinematic, so the anchor body stays put and any movement of the bone comes from the joint.
  Rigidbody* topBody = AddBody(top, true);

  BoxCollider* bone = Box("Bone", {0, 9, 0});
  AddBody(&bone->GetEntity());
  auto* joint = bone->GetEntity().AddComponent<CharacterJoint>();
  // In the bone's local space: 1 above its centre at y = 9 is the centre of Top at y = 10.
  joint->anchor = {0, 1, 0};
  joint->connectedBody = topBody;
  world->Sync();
  // A joint whose connected body is out of the world waits; it does not fall back to holding the
  // bone to the world.
  EXPECT_FALSE(joint->IsFormed());

  top->SetActive(true);
  world->Sync();
  EXPECT_TRUE(joint->IsFormed());
  rt->Run(25);
  EXPECT_LT(glm::distance(bone->GetTransform().GetPosition(), Vec3(0, 9, 0)), 0.05f);

  // The bone is carried along when its anchor body moves.
  top->GetTransform().SetPosition({3, 10, 0});
  rt->Run(100);
  Vec3 p = bone->GetTransform().GetPosition();
  EXPECT_NEAR(glm::distance(p, Vec3(3, 10, 0)), 1, 0.1f);
  // Follows from the distance check: a point within 1.1 of x = 3 cannot lie below x = 1.9.
  EXPECT_GT(p.x, 1.9f);

  // Without its connected body the joint lets go.
  top->SetActive(false);
  // The joint is released together with the body, before any Sync or step.
  EXPECT_FALSE(joint->IsFormed());
  rt->Run(25);
  EXPECT_LT(bone->GetTransform().GetPosition().y, p.y - 1);
}

TEST_F(BodyTest, AJointFormedToTheWorldReformsWhenItsConnectedBodyIsSet) {
  // The ragdoll order: each bone gets a body and a joint first, the links come after.
  SphereCollider* upper = Sphere("Upper", {0, 10, 0});
  Rigidbody* upperBody = AddBody(&upper->GetEntity(), true);
  SphereCollider* lower = Sphere("Lower", {0, 9, 0});
  AddBody(&lower->GetEntity());
  auto* joint = lower->GetEntity().AddComponent<CharacterJoint>();
  joint->anchor = {0, 1, 0};
  world->Sync();
  ASSERT_TRUE(joint->IsFormed());

  joint->SetConnectedBody(upperBody);
  world->Sync();
  EXPECT_TRUE(joint->IsFormed());
  // Still one: the link to the world was replaced, not joined by a second one.
  EXPECT_EQ(world->FormedJointCount(), 1);
  upper->GetTransform().SetPosition({0, 13, 0});
  rt->Run(100);
  // Held to its old world anchor, the lower sphere would stay near y = 9, 4 away from the upper
  // one.
  EXPECT_NEAR(glm::distance(lower->GetTransform().GetPosition(), Vec3(0, 13, 0)), 1, 0.1f);
}

TEST_F(BodyTest, ARagdollMadeAtRunTimeFallsAndStaysInOnePiece) {
  Box("Floor", {0, 0, 0}, {100, 1, 100});
  BoxCollider* hips = Box("Hips", {0, 5, 0}, {0.4f, 0.3f, 0.3f}, kTarget);
  BoxCollider* spine =
      Box("Spine", {0, 5.5f, 0}, {0.3f, 0.5f, 0.3f}, kTarget, &hips->GetTransform());
  Entity* head = Place("Head", {0, 6.1f, 0}, kTarget, &spine->GetTransform());
  head->AddComponent<SphereCollider>()->radius = 0.15f;
  Entity* arm = Place("Arm", {0.45f, 5.6f, 0}, kTarget, &spine->GetTransform());
  auto* armShape = arm->AddComponent<CapsuleCollider>();
  armShape->direction = 0;
  armShape->radius = 0.08f;
  armShape->height = 0.5f;
  // Lets the bones exist as static colliders for a few steps, so the bodies really are added at
  // run time.
  rt->Run(3);

  // Bones before the bones they hang from; bodies, pushes and joints first, links after.
  struct Bone {
    Entity* entity;
    Entity* hangsFrom;
  };
  // When the head and arm get their bodies, the spine they hang from has none yet. Their links can
  // therefore be set only in a second pass, and no step runs in between.
  const Bone bones[] = {{head, &spine->GetEntity()},
                        {arm, &spine->GetEntity()},
                        {&spine->GetEntity(), &hips->GetEntity()}};
  AddBody(&hips->GetEntity())->AddForce({0, 0, 500});
  for (const Bone& b : bones) {
    AddBody(b.entity)->AddForce({0, 0, 500});
    b.entity->AddComponent<CharacterJoint>();
  }
  for (const Bone& b : bones)
    b.entity->GetComponent<CharacterJoint>()->connectedBody =
        b.hangsFrom->GetComponent<Rigidbody>();

  auto gap = [](Entity* a, Entity* b) {
    return glm::distance(a->GetTransform().GetPosition(), b->GetTransform().GetPosition());
  };
  // Measured before the first step with bodies, while the bones are still where they were placed:
  // 0.6 for the head and 0.5 for the spine.
  const float headGap = gap(head, &spine->GetEntity());
  const float armGap = gap(arm, &spine->GetEntity());
  const float spineGap = gap(&spine->GetEntity(), &hips->GetEntity());
  rt->Run(150);
  EXPECT_EQ(world->FormedJointCount(), 3);
  Vec3 at = hips->GetTransform().GetPosition();
  // One sum covers three components, since a NaN in any of them makes the sum NaN.
  ASSERT_FALSE(std::isnan(at.x + at.y + at.z));
  EXPECT_LT(at.y, 1.5f);
  EXPECT_GT(at.z, 3);
  EXPECT_NEAR(gap(head, &spine->GetEntity()), headGap, 0.05f);
  EXPECT_NEAR(gap(arm, &spine->GetEntity()), armGap, 0.05f);
  EXPECT_NEAR(gap(&spine->GetEntity(), &hips->GetEntity()), spineGap, 0.05f);

  // The shot still finds the fallen bones on their layer.
  RaycastHit hit;
  Vec3 headAt = head->GetTransform().GetPosition();
  ASSERT_TRUE(world->Raycast(Ray(headAt + Vec3(0, 3, 0), {0, -1, 0}), 10, Mask({kTarget}), hit));
  // The floor has no body, so a non-null one means that a bone was hit.
  EXPECT_NE(hit.rigidbody, nullptr);
}

}  // namespace
}  // namespace engine::test
