#include "framework/sound.h"

#include <string>

#include "framework/application_behaviour.h"
#include "framework/c_sound.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"

namespace sniper {

void Sound::ON(engine::Ref<engine::AudioClip> clip, float volume, float delay) {
  if (!clip) return;
  // The root is checked although game code only plays sounds after start-up: a
  // call that comes too early is dropped instead of failing.
  if (!ApplicationBehaviourBase::IsStartup()) return;
  CSound* service = ApplicationBehaviourBase::This->Sound.Get();
  if (service == nullptr) return;
  service->ON(clip, volume, delay);
}

void Sound::ON(std::string_view path, float volume, float delay) {
  if (path.empty() || !ApplicationBehaviourBase::IsStartup()) return;
  engine::Resources& resources = ApplicationBehaviourBase::This->GetRuntime().GetResources();
  std::shared_ptr<engine::AudioClip> clip = resources.Load<engine::AudioClip>(path);
  if (!clip) return;
  ON(engine::Ref<engine::AudioClip>(clip), volume, delay);
}

}  // namespace sniper
