// CSound: the application root's one-shot sound player. Clips play over each
// other at a fixed master volume, at once or after a delay in game time through
// the message queue, and only while the stored sound setting is on.
#pragma once

#include "framework/framework_behaviour.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/fields.h"
#include "platform/core/value.h"

namespace sniper {

class CSound : public FrameworkBehaviour {
 public:
  static constexpr float fMasterVolume = 0.5f;

  // The audio source on the service's own entity, found when created.
  engine::Ref<engine::AudioSource> m_audioSource;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

  // Nothing without a clip or with sound switched off. A positive delay queues the
  // sound (the setting is checked again when it fires).
  void ON(engine::Ref<engine::AudioClip> clip, float volume = 1, float delay = 0);
  // Queue form: wParam the clip, lParam a boxed float volume (else 1).
  void funcON(const engine::Value& wParam, const engine::Value& lParam);

  // The stored sound switch: on unless "NotSound" holds a non-zero int.
  bool IsSoundOn() const;
};

}  // namespace sniper
