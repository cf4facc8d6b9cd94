/*
 * Publishes the game camera created last through This and serves its night-vision effect;
 * destroying an older camera leaves a newer one in This.
 */
#include "camera/game_camera.h"

namespace sniper {

void GameCamera::OnCreate() {
  This = this;
  CameraBehaviour::OnCreate();
  m_nightVision = m_entity->GetComponentInChildren<engine::NightVisionEffect>();
}

void GameCamera::OnDestroy() {
  if (This.Raw() == this) This = nullptr;
  CameraBehaviour::OnDestroy();
}

engine::NightVisionEffect* GameCamera::NightVision() {
  GameCamera* camera = This.Get();
  return camera != nullptr ? camera->m_nightVision.Get() : nullptr;
}

}  // namespace sniper
