// GoalFlag: a breakable goal of physics blocks and pillars, frozen in place
// until touched, then burst away by an explosion just behind it.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"

namespace kit {

class GoalFlag : public engine::Component {
 public:
  // Set in the scene: the parent of the blocks, and the pillars.
  engine::Ref<engine::Transform> blockParent;
  std::vector<engine::Ref<engine::Rigidbody>> pillars;

  void OnCreate() override;
  void Fields(engine::FieldVisitor& visit) override;

  // Freezes every block, then every pillar, back where it stood when created.
  void Init();
  // Sets every block and pillar free and bursts them; once, until the next Init.
  void Touch();

  bool IsBroken() const { return broken; }
  const std::vector<engine::Ref<engine::Rigidbody>>& Blocks() const { return blocks; }

 private:
  void Freeze(engine::Rigidbody* body, engine::Vec3 localPosition);
  void Burst(engine::Rigidbody* body, engine::Vec3 center);

  std::vector<engine::Ref<engine::Rigidbody>> blocks;
  std::vector<engine::Vec3> blockInitPositions;
  std::vector<engine::Vec3> pillarInitPositions;
  bool broken = false;
};

}  // namespace kit
