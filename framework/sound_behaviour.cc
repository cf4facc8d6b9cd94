/*
 * Looks up one audio source at creation and forwards Play and Pause to it. The lookup overwrites
 * any source already in the field, and without one both calls do nothing.
 */
#include "framework/sound_behaviour.h"

#include "platform/core/entity.h"

namespace sniper {

void SoundBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("m_audioSource", m_audioSource);
}

void SoundBehaviour::OnCreate() {
  m_audioSource = GetEntity().GetComponentInChildren<engine::AudioSource>();
}

void SoundBehaviour::Play() {
  if (m_audioSource && !m_audioSource->IsPlaying()) m_audioSource->Play();
}

void SoundBehaviour::Pause() {
  if (m_audioSource) m_audioSource->Pause();
}

}  // namespace sniper
