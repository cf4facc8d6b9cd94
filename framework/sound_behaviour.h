// SoundBehaviour: a component that plays and pauses the audio source on its
// entity or an active descendant (a looping source, such as the music).
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace sniper {

class SoundBehaviour : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> m_audioSource;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

  // Starts the source unless it is already playing; a paused source resumes.
  virtual void Play();
  virtual void Pause();
};

}  // namespace sniper
