#include "framework/c_sound.h"

#include "framework/message_queue.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"

namespace sniper {

void CSound::Fields(engine::FieldVisitor& visit) {
  FrameworkBehaviour::Fields(visit);
  visit("m_audioSource", m_audioSource);
}

void CSound::OnCreate() {
  FrameworkBehaviour::OnCreate();
  m_audioSource = GetEntity().GetComponent<engine::AudioSource>();
}

bool CSound::IsSoundOn() const {
  return GetRuntime().Settings().GetInt("NotSound", 0) == 0;
}

void CSound::ON(engine::Ref<engine::AudioClip> clip, float volume, float delay) {
  if (!clip || !IsSoundOn()) return;
  if (delay > 0) {
    MessageQueue::ON(engine::Callback::Of<&CSound::funcON>(this), engine::Value::Of(clip),
                     engine::Value::Box(volume), delay);
    return;
  }
  if (!m_audioSource) return;
  // A volume of 0.8 plays at 0.8 * 0.5 = 0.4.
  m_audioSource->PlayOneShot(clip, volume * fMasterVolume);
}

void CSound::funcON(const engine::Value& wParam, const engine::Value& lParam) {
  engine::AudioClip* clip = wParam.As<engine::AudioClip>();
  if (clip == nullptr) return;
  const float* volume = lParam.As<float>();
  // The delay of 0 takes the direct path; a positive one would queue the clip again.
  ON(clip, volume != nullptr ? *volume : 1.0f, 0);
}

}  // namespace sniper
