/*
 * Forwards a body's calls to the physics world through world_, which is null while the body is
 * outside it. Velocity has two homes: the world answers for a joined body, while the fields here
 * serve one outside. Forces, torques and sleep requests made outside the world are dropped, not
 * queued.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"

namespace engine {

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // Covers destruction while still joined; a null world_ means there is nothing to leave.
  if (world_) world_->Remove(*this);
}

void Rigidbody::OnEnable() {
  GetRuntime().Service<PhysicsWorld>().Add(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->Remove(*this);
}

Vec3 Rigidbody::GetVelocity() const {
  return world_ ? world_->GetVelocity(*this) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
  if (world_)
    world_->SetVelocity(*this, velocity);
  else
    velocity_ = velocity;
}

Vec3 Rigidbody::GetAngularVelocity() const {
  return world_ ? world_->GetAngularVelocity(*this) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
  if (world_)
    world_->SetAngularVelocity(*this, velocity);
  else
    angularVelocity_ = velocity;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  // The null position marks a force with no point of application; AddForceAtPosition shares this
  // world call and passes its point.
  if (world_) world_->AddForceAtPosition(*this, force, nullptr, mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
  if (world_) world_->AddForceAtPosition(*this, force, &position, mode);
}

void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (world_) world_->AddExplosionForce(*this, force, position, radius, upwardsModifier, mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (world_) world_->AddTorque(*this, torque, mode);
}

void Rigidbody::Sleep() {
  if (world_) world_->SetSleeping(*this, true);
}

void Rigidbody::WakeUp() {
  if (world_) world_->SetSleeping(*this, false);
}

bool Rigidbody::IsSleeping() const {
  // A body outside the world counts as awake.
  return world_ && world_->IsSleeping(*this);
}

// Velocity and sleep state are not visited, so an animation track cannot drive them.
void Rigidbody::Fields(FieldVisitor& visit) {
  visit("mass", mass);
  visit("drag", drag);
  visit("angularDrag", angularDrag);
  visit("useGravity", useGravity);
  visit("isKinematic", isKinematic);
}

}  // namespace engine
