/*
 * Records where a set of rigid bodies stands, then switches them between held in place and blown
 * apart. OnCreate only records; Init does the holding, so it has to be called before the first
 * Touch for the bodies to start out frozen. The broken flag links the two: Touch sets it and Init
 * clears it.
 */
#include "kit/world/goal_flag.h"

#include "platform/core/entity.h"

namespace kit {

namespace {

constexpr float kExplosionForce = 200;
constexpr float kExplosionRadius = 50;

}  // namespace

void GoalFlag::Fields(engine::FieldVisitor& visit) {
  visit("blockParent", blockParent);
  visit("pillars", pillars);
}

void GoalFlag::OnCreate() {
  blocks.clear();
  if (engine::Transform* parent = blockParent.Get()) {
    std::vector<engine::Rigidbody*> found;
    parent->GetEntity().GetComponentsInChildren(found);
    for (engine::Rigidbody* body : found) blocks.emplace_back(body);
  }
  blockInitPositions.clear();
  for (const auto& block : blocks)
    blockInitPositions.push_back(block->GetTransform().GetLocalPosition());
  pillarInitPositions.clear();
  for (const auto& pillar : pillars) {
    engine::Rigidbody* body = pillar.Get();
    // An empty pillar slot still gets a placeholder, so that pillar i and position i keep matching
    // in Init.
    pillarInitPositions.push_back(body ? body->GetTransform().GetLocalPosition()
                                       : engine::Vec3(0, 0, 0));
  }
}

// Making the body kinematic first takes it out of the simulation's hands before it is moved. Only
// positions are recorded; the local rotation is set to the same fixed value for every body.
void GoalFlag::Freeze(engine::Rigidbody* body, engine::Vec3 localPosition) {
  if (body == nullptr) return;
  body->isKinematic = true;
  engine::Transform& t = body->GetTransform();
  t.SetLocalPosition(localPosition);
  t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

void GoalFlag::Burst(engine::Rigidbody* body, engine::Vec3 center) {
  if (body == nullptr) return;
  // This has to come before the force, since a kinematic body does not respond to forces.
  body->isKinematic = false;
  body->AddExplosionForce(kExplosionForce, center, kExplosionRadius, 0);
}

void GoalFlag::Init() {
  for (size_t i = 0; i < blocks.size(); ++i) Freeze(blocks[i].Get(), blockInitPositions[i]);
  for (size_t i = 0; i < pillars.size(); ++i) {
    engine::Rigidbody* body = pillars[i].Get();
    if (body == nullptr) continue;
    // A pillar added after creation has no recorded place and stays where it is.
    Freeze(body, i < pillarInitPositions.size() ? pillarInitPositions[i]
                                                : body->GetTransform().GetLocalPosition());
  }
  broken = false;
}

// A probe reports the player every frame it stays inside; only the first touch bursts.
void GoalFlag::Touch() {
  if (broken) return;
  broken = true;
  // The centre lies one unit along negative world z, whichever way the goal is turned: a goal at z
  // 10 bursts from z 9.
  engine::Vec3 center = GetTransform().GetPosition() + engine::Vec3(0, 0, -1);
  for (const auto& block : blocks) Burst(block.Get(), center);
  for (const auto& pillar : pillars) Burst(pillar.Get(), center);
}

}  // namespace kit
