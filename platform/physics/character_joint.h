// CharacterJoint: a ball-and-socket joint with twist and swing limits, the
// joint of a ragdoll bone. It needs a Rigidbody on its own entity.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct PhysicsJointRecord;

class CharacterJoint : public Component {
 public:
  CharacterJoint();
  ~CharacterJoint() override;

  // The body this one hangs from; empty: held to the world where it stands when
  // the joint forms. The joint forms (and re-forms after a change) at the next
  // physics sync at which both bodies are in the world; it is anchored at the
  // bodies' poses of that moment.
  Ref<Rigidbody> connectedBody;
  // In the entity's local space.
  Vec3 anchor{0, 0, 0};
  // Twist axis and the axis of the first swing, in the entity's local space.
  Vec3 axis{1, 0, 0};
  Vec3 swingAxis{0, 1, 0};
  // Degrees.
  float lowTwistLimit = -20;
  float highTwistLimit = 70;
  float swing1Limit = 40;
  float swing2Limit = 40;

  Rigidbody* GetConnectedBody() const { return connectedBody.Get(); }
  void SetConnectedBody(Rigidbody* body) { connectedBody.Reset(body); }
  // The joint acts in the physics world now (as of the last sync).
  bool IsFormed() const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& visit) override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  PhysicsJointRecord* record_ = nullptr;
};

}  // namespace engine
