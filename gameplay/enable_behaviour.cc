/*
 * Each lifecycle hook compares the authored moment with its own and calls Apply on a match; the
 * first late update switches the component off.
 */
#include "gameplay/enable_behaviour.h"

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/runtime.h"

namespace sniper {

void EnableBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("OnStart", OnStartMoment);
  visit("Enabled", Enabled);
}

void EnableBehaviour::OnCreate() {
  if (OnStartMoment == ENABLE::NOTHING || OnStartMoment == ENABLE::AWAKE) Apply();
}

void EnableBehaviour::OnStart() {
  if (OnStartMoment == ENABLE::START) Apply();
}

void EnableBehaviour::OnUpdate() {
  if (OnStartMoment == ENABLE::UPDATE) Apply();
}

void EnableBehaviour::OnLateUpdate() {
  SetEnabled(false);
}

void EnableBehaviour::Apply() {
  // Set before the entity's active flag changes, so no hook that runs afterwards can match and
  // apply twice.
  OnStartMoment = ENABLE::END;
  GetRuntime().Destroy(this);
  GetEntity().SetActive(Enabled);
}

}  // namespace sniper
