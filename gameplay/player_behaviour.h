// PlayerBehaviour: the gun of a stage scene. It holds the stage's bullets,
// hides while the scope is up and plays its reload animation; the static
// operations act on the current gun and do nothing (or answer 0) without one.
#pragma once

#include "framework/entity_behaviour.h"
#include "platform/core/object.h"

namespace engine {
class Animator;
class TypeRegistry;
}  // namespace engine

namespace sniper {

class PlayerBehaviour : public TransformBehaviour {
 public:
  static inline engine::Ref<PlayerBehaviour> This;

  // The first animator among the gun's descendants, found when created.
  engine::Ref<engine::Animator> m_animator;
  // Bullets left in this stage.
  int nLife = 8;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;

  int GetBullets() const { return nLife; }

  static void Fire();
  static int Lifes();
  // The "Reroad" animation, and the reload sound 0.85 s later.
  static void Reload();
  static void Active();
  static void Inactive();
};

}  // namespace sniper
