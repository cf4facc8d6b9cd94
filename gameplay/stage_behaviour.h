// StageBehaviour: the one component of every stage scene. At the stage start it
// prunes and orders the targets, counts them, sets up the in-game interface and
// puts the player controller into its ready pose. The stage starts in the frame its
// scene arrives (the load's callback starts it), so no frame is drawn with the last
// stage's interface over it.
#pragma once

#include "framework/framework_behaviour.h"
#include "platform/core/object.h"

namespace engine {
class Collider;
class Scene;
}  // namespace engine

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
  // The stage start, once: from the scene load's callback, or else before the first frame.
  void Begin();
  bool HasBegun() const { return begun_; }
  // Begins the stage of `scene` if one is there.
  static void BeginIn(const engine::Scene& scene);
  // Hides what belongs to the stage being left (the hint, the alert, the panels), so none
  // of it shows until the next stage has set them again.
  static void Leave();

  // nRoundCount of the stage, 0 without one.
  static int GetRoundCount();
  // m_boundary of the stage, none without one.
  static engine::Collider* Boundary();
  // Ends the current target's round and starts the next one.
  static void NextRound();

 private:
  void InactiveCharacterDestroy();
  void RoundIndexSort();
  bool begun_ = false;
};

}  // namespace sniper
