#include "framework/sound_behaviour.h"

#include "platform/core/entity.h"

namespace {

// Depth-first pre-order by the entities' own active flags: descendants become
// active in the hierarchy only after this entity's creation steps have run.
engine::AudioSource* FindSource(const engine::Entity& e) {
  if (!e.IsActiveSelf()) return nullptr;
  if (auto* source = e.GetComponent<engine::AudioSource>()) return source;
  for (auto& child : e.Children())
    if (auto* source = FindSource(*child)) return source;
  return nullptr;
}

}  // namespace

void SoundBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("m_audioSource", m_audioSource);
}

void SoundBehaviour::OnCreate() {
  m_audioSource = FindSource(GetEntity());
}

void SoundBehaviour::Play() {
  if (m_audioSource && !m_audioSource->IsPlaying()) m_audioSource->Play();
}

void SoundBehaviour::Pause() {
  if (m_audioSource) m_audioSource->Pause();
}
