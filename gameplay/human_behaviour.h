// HumanBehaviour: a target of the stage. It keeps the static list of the loaded
// stage's targets and does everything that happens to a figure: death (grey-out,
// blood, ragdoll, removal two seconds later), the hint outline, the surprise
// effect, the round hand-over and the preview copy shown in the interface.
#pragma once

#include <vector>

#include "framework/entity_behaviour.h"
#include "gameplay/humanoid_node.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace engine {
class TypeRegistry;
}

namespace sniper {

class HumanBehaviour : public TransformBehaviour {
 public:
  // Every target created and not yet destroyed, in the stage's round order.
  static inline std::vector<engine::Ref<HumanBehaviour>> Humans;
  static inline engine::Ref<HumanBehaviour> current;

  engine::Ref<HumanoidNode> m_hips;
  engine::Ref<engine::Entity> m_suprise;
  bool isLife = true;
  bool isHint = false;
  int nRoundIndex = 0;
  engine::Ref<engine::Entity> m_switchObject;
  engine::Ref<engine::Entity> m_duplication;

  static HumanBehaviour* Current();
  // Ignores none.
  static void SetCurrent(HumanBehaviour* human);
  // Alive targets whose entity is active in the hierarchy.
  static int GetLifes();
  static bool IsLifes();

  bool IsLife() const { return isLife; }
  bool IsHint() const { return isHint; }
  bool IsActive();
  int GetRoundIndex() const { return nRoundIndex; }
  // Its own position without hips, so one faulty figure does not pull the aim away.
  engine::Vec3 GetHipsPosition();
  engine::Vec3 GetPosition();

  void Dead();
  void Blood();
  void Ragdoll();
  void Outline(bool option);
  void Startup();
  void Switch();
  void Suprise();

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // The figure's force on each bone when it falls, along the camera's forward direction.
  static constexpr float RAGDOLL_FORCE = 500;
  static constexpr float DESTROY_DELAY = 2;

 private:
  void funcDestroy(const engine::Value& wParam, const engine::Value& lParam);
  void PreviewDuplication();
  void CreatePreviewCamera(engine::Entity* target, engine::Vec3 position);
  void GreyOut();

  bool registered_ = false;
};

// What a figure's death does to it (a target's or a bystander's): grey-out (sparing what is
// not the person), blood and the ragdoll.
void FallFigure(engine::Entity& figure);

// Registers the target components: HumanBehaviour, HumanoidNode, HumanoidHips,
// HumanoidHead, BystanderBehaviour, RagdollJoint, UncharacterItem, BulletMaterialBehaviour,
// MaterialProperty.
void RegisterTargetComponents(engine::TypeRegistry& types);

}  // namespace sniper
