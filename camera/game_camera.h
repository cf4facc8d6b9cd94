// GameCamera: the game's main camera, with the night-vision image effect the
// stages switch off at their start.
#pragma once

#include "camera/camera_behaviour.h"
#include "platform/render/night_vision.h"

namespace sniper {

class GameCamera : public CameraBehaviour {
 public:
  static inline engine::Ref<GameCamera> This;

  // The effect on the entity or below, or none.
  engine::Ref<engine::NightVisionEffect> m_nightVision;

  void OnCreate() override;
  void OnDestroy() override;

  // The effect of the game camera; none without one.
  static engine::NightVisionEffect* NightVision();
};

}  // namespace sniper
