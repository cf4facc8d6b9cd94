// TutorialGuide: the tutorial's "press, drag, release" guidance. While the tutorial waits for
// a shot it shows `m_ready` (a hand that presses, drags and lets go, and the three words);
// while the scope is up, `m_aiming` (what to do next). Neither shows outside the tutorial,
// over a won or lost stage, or in the moment after a shot.
#pragma once

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/object.h"

namespace sniper {

class TutorialGuide : public engine::Component {
 public:
  engine::Ref<engine::Entity> m_ready;
  engine::Ref<engine::Entity> m_aiming;

  void Fields(engine::FieldVisitor& visit) override;
  void OnUpdate() override;

  // What the guide shows now.
  enum class Step { None, Ready, Aiming };
  static Step Current();
};

}  // namespace sniper
