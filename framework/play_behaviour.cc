/*
 * Publishes the created component through This, null when it is not a PlayBehaviour, and names its
 * fields for visitors.
 */
#include "framework/play_behaviour.h"

#include "camera/camera_behaviour.h"
#include "camera/canvas_behaviour.h"
#include "platform/core/fields.h"

void PlayBehaviourBase::OnCreate() {
  This = dynamic_cast<PlayBehaviour*>(this);
}

void PlayBehaviourBase::Fields(engine::FieldVisitor& visit) {
  visit("layerScene", layerScene);
  visit("mainCamera", mainCamera);
  visit("uiCanvas", uiCanvas);
}
