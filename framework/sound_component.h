// SoundComponent: plays its clip through the Sound facade each time it is
// enabled, when PlayOnAwake is set.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace sniper {

class SoundComponent : public engine::Component {
 public:
  engine::Ref<engine::AudioClip> clip;
  bool PlayOnAwake = false;

  void Fields(engine::FieldVisitor& visit) override;
  void OnEnable() override;
};

}  // namespace sniper
