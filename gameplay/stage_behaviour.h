// StageBehaviour: the one component of every stage scene. At the stage start it
// prunes and orders the targets, counts them, sets up the in-game interface and
// puts the player controller into its ready pose.
#pragma once

#include "framework/framework_behaviour.h"
#include "platform/core/object.h"

namespace engine {
class Collider;
}

namespace sniper {

class StageBehaviour : public FrameworkBehaviour {
 public:
  static inline engine::Ref<StageBehaviour> This;

  // The aiming boundary: the aim only moves while the screen-centre ray hits it.
  engine::Ref<engine::Collider> m_boundary;
  // Targets in the stage after pruning.
  int nRoundCount = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // nRoundCount of the stage, 0 without one.
  static int GetRoundCount();
  // m_boundary of the stage, none without one.
  static engine::Collider* Boundary();
  // Ends the current target's round and starts the next one.
  static void NextRound();

 private:
  void InactiveCharacterDestroy();
  void RoundIndexSort();
};

}  // namespace sniper
