// EnableBehaviour: sets its entity's active flag once, at a chosen moment of
// the entity's start, then removes itself. LibraryBase::Active cancels one
// that has not acted yet.
#pragma once

#include "framework/declare.h"
#include "framework/pending_activation.h"

namespace sniper {

class EnableBehaviour : public PendingActivation {
 public:
  // Authored as "OnStart": the moment of the change. The C++ name differs
  // because the lifecycle moment OnStart() is a member of every component.
  ENABLE OnStartMoment = ENABLE::NOTHING;
  bool Enabled = false;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void CancelPending() override { Enabled = true; }

 private:
  void Apply();
};

}  // namespace sniper
