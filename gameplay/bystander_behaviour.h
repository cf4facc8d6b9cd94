// BystanderBehaviour: a figure in the stage who is not a target. It is never in the targets'
// list, so nothing that counts, hints or aims at targets sees it; a shot that strikes it
// loses the stage.
#pragma once

#include <vector>

#include "framework/entity_behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace engine {
class Entity;
}

namespace sniper {

class BystanderBehaviour : public TransformBehaviour {
 public:
  // Every bystander created and not yet destroyed.
  static inline std::vector<engine::Ref<BystanderBehaviour>> Bystanders;

  bool isLife = true;

  // The bystander a struck part belongs to; none for anything else.
  static BystanderBehaviour* Of(engine::Entity* struck);

  bool IsLife() const { return isLife; }
  // Struck by a shot: the figure falls (once).
  void Hit();

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
};

}  // namespace sniper
