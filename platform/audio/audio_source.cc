/*
 * Turns a component's stored settings into voices of the AudioSystem and keeps little playback
 * state of its own. The main voice is remembered by id in mainVoice_, where 0 means stopped;
 * one-shots are found again only through the owner id given at their start. The volume, pitch,
 * loop and mute setters store the value, then push it to voices already running, while Play and
 * PlayOneShot copy the stored values into a new voice. Disabling or destroying the component ends
 * its voices.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace engine {
namespace {

float Clamp01(float x) {
  return x > 0 ? std::min(x, 1.0f) : 0.0f;
}

// The voice gets shared ownership, so the clip stays in memory while it sounds even if the source
// drops its reference.
std::shared_ptr<const AudioClip> Shared(const Ref<AudioClip>& clip) {
  return clip ? std::shared_ptr<const AudioClip>(clip.Weak().lock()) : nullptr;
}

}  // namespace

void AudioSource::Fields(FieldVisitor& visit) {
  visit("clip", clip_);
  visit("volume", volume_);
  visit("pitch", pitch_);
  visit("loop", loop_);
  visit("playOnAwake", playOnAwake_);
  visit("mute", mute_);
}

AudioSystem* AudioSource::System() const {
  return &GetRuntime().Service<AudioSystem>();
}

// Forgets the id once the system no longer knows the voice, so a clip that ran to its end reads as
// stopped. Const queries do this too, hence the mutable field.
uint32_t AudioSource::MainVoice() const {
  if (mainVoice_ != 0 && System()->FindVoice(mainVoice_) == nullptr) mainVoice_ = 0;
  return mainVoice_;
}

bool AudioSource::CanPlay(const char* what) const {
  if (IsActiveAndEnabled()) return true;
  Log::Warning(std::string("audio: ") + what + " on the disabled audio source '" +
               GetEntity().GetPath() + "' is ignored");
  return false;
}

void AudioSource::SetClip(Ref<AudioClip> clip) {
  if (clip.Get() != clip_.Get()) {
    if (uint32_t main = MainVoice()) System()->StopVoice(main);
    mainVoice_ = 0;
    // An offset set for the old clip must not carry over to the new one.
    pendingStart_ = 0;
  }
  clip_ = std::move(clip);
}

float AudioSource::GetVolume() const {
  return Clamp01(volume_);
}

void AudioSource::SetVolume(float volume) {
  volume_ = Clamp01(volume);
  auto* system = System();
  // The ids are a separate list, so voices pruned inside the setter do not upset this loop.
  for (uint32_t id : system->VoicesOf(GetInstanceId())) system->SetVoiceVolume(id, volume_);
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = pitch;
  auto* system = System();
  for (uint32_t id : system->VoicesOf(GetInstanceId())) system->SetVoicePitch(id, pitch_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  // One-shots are left out: they start without looping and stay that way.
  if (uint32_t main = MainVoice()) System()->SetVoiceLoop(main, loop_);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  auto* system = System();
  for (uint32_t id : system->VoicesOf(GetInstanceId())) system->SetVoiceMuted(id, mute_);
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  auto* system = System();
  if (uint32_t main = MainVoice()) {
    // Resuming goes through UnPause, so paused one-shots wake along with the main voice.
    if (system->FindVoice(main)->paused) {
      UnPause();
      return;
    }
    system->StopVoice(main);
    mainVoice_ = 0;
  }
  auto clip = Shared(clip_);
  if (!clip) return;
  VoiceSettings settings;
  settings.volume = GetVolume();
  settings.pitch = pitch_;
  settings.loop = loop_;
  settings.muted = mute_;
  settings.startPosition = pendingStart_;
  settings.ownerId = GetInstanceId();
  settings.sourcePath = GetEntity().GetPath();
  // The offset serves one start: after SetTime(2), Play begins at 2 s and the next restart at 0.
  pendingStart_ = 0;
  // A clip without samples yields 0, which leaves the source stopped.
  mainVoice_ = system->StartVoice(std::move(clip), settings);
}

void AudioSource::Pause() {
  auto* system = System();
  for (uint32_t id : system->VoicesOf(GetInstanceId())) system->SetVoicePaused(id, true);
}

void AudioSource::UnPause() {
  auto* system = System();
  for (uint32_t id : system->VoicesOf(GetInstanceId())) system->SetVoicePaused(id, false);
}

void AudioSource::Stop() {
  System()->StopOwner(GetInstanceId());
  mainVoice_ = 0;
  pendingStart_ = 0;
}

void AudioSource::PlayOneShot(Ref<AudioClip> clip, float volumeScale) {
  auto shared = Shared(clip);
  if (!shared) {
    Log::Warning("audio: PlayOneShot on '" + GetEntity().GetPath() + "' without a clip");
    return;
  }
  if (!CanPlay("PlayOneShot")) return;
  VoiceSettings settings;
  settings.volume = GetVolume();
  settings.scale = volumeScale;
  settings.pitch = pitch_;
  // The loop setting keeps its default of false, so the voice ends by itself.
  settings.oneShot = true;
  settings.muted = mute_;
  settings.ownerId = GetInstanceId();
  settings.sourcePath = GetEntity().GetPath();
  System()->StartVoice(std::move(shared), settings);
}

bool AudioSource::IsPlaying() const {
  uint32_t main = MainVoice();
  return main != 0 && !System()->FindVoice(main)->paused;
}

bool AudioSource::IsPaused() const {
  uint32_t main = MainVoice();
  return main != 0 && System()->FindVoice(main)->paused;
}

float AudioSource::GetTime() const {
  uint32_t main = MainVoice();
  return main != 0 ? static_cast<float>(System()->VoicePosition(main)) : pendingStart_;
}

void AudioSource::SetTime(float seconds) {
  // Negative and NaN times become 0.
  seconds = seconds > 0 ? seconds : 0.0f;
  if (uint32_t main = MainVoice())
    System()->SeekVoice(main, seconds);
  else
    pendingStart_ = seconds;
}

int AudioSource::OneShotCount() const {
  auto* system = System();
  int count = 0;
  for (uint32_t id : system->VoicesOf(GetInstanceId()))
    if (system->FindVoice(id)->oneShot) ++count;
  return count;
}

void AudioSource::OnCreate() {
  volume_ = Clamp01(volume_);
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

// Stop reaches the system through GetEntity, which throws for a dead component, so this must run
// while the component still counts as alive.
void AudioSource::OnDestroy() {
  Stop();
}

}  // namespace engine
