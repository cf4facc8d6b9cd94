// Raycaster: casts a ray of fixed length from its entity every frame and keeps
// the hits, for probing the ground or a wall.
#pragma once

#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

namespace kit {

class Raycaster : public engine::Component {
 public:
  engine::Vec3 direction{0, -1, 0};  // in the entity's local space
  float length = 0.5f;               // world units
  // The most hits kept per cast; read when created.
  int resultSize = 5;
  engine::LayerMask mask;

  engine::Vec3 Direction() const { return direction; }
  void Direction(engine::Vec3 value) { direction = value; }
  float Length() const { return length; }
  void Length(float value) { length = value; }
  // The last cast's hits in no particular order; an entry whose point is the
  // origin is empty.
  std::span<const engine::RaycastHit> Results() const { return results; }

  void OnCreate() override;
  void OnUpdate() override;
  void Fields(engine::FieldVisitor& visit) override;

  // True when the ray hit at least one collider.
  bool Cast();
  // The normal of the first filled entry of the last cast, else straight up.
  engine::Vec3 GetNormal() const;

 private:
  engine::Transform& Trans() const;

  engine::Ref<engine::Transform> trans;
  std::vector<engine::RaycastHit> results;
};

}  // namespace kit
