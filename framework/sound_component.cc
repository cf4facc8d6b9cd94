/*
 * Passes the clip to Sound::ON at volume 1 with no delay; enabling without a clip is silent.
 */
#include "framework/sound_component.h"

#include "framework/sound.h"

namespace sniper {

void SoundComponent::Fields(engine::FieldVisitor& visit) {
  visit("clip", clip);
  visit("PlayOnAwake", PlayOnAwake);
}

void SoundComponent::OnEnable() {
  if (PlayOnAwake && clip) Sound::ON(clip, 1, 0);
}

}  // namespace sniper
