/*
 * Keeps a list of voices whose positions are computed on demand, not advanced each frame. A voice
 * stores an anchor, a clip position paired with a clock time, and Position extends it by the time
 * elapsed since. A change to pitch, loop or pause must therefore move the anchor first. Ended
 * voices stay in the list until Prune runs, which lookups, starts and the end of the frame
 * trigger.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"

namespace engine {
namespace {

double Rate(const AudioVoice& v) {
  return v.pitch > 0 ? v.pitch : 0.0;
}

// NaN reads as 0.
float Clamp01(float x) {
  return x > 0 ? std::min(x, 1.0f) : 0.0f;
}
double ClampPosition(double x, const AudioClip& clip) {
  return x > 0 ? std::min<double>(x, clip.GetLength()) : 0.0;
}

}  // namespace

AudioSystem::AudioSystem(Runtime& runtime) : runtime_(runtime) {}

double AudioSystem::Now() const {
  return runtime_.GetTime().unscaledTime;
}

// Anchored at 1 s at clock 10 with pitch 2, a voice is at 1 + 0.5 × 2 = 2 s at clock 10.5. On a
// 1.5 s clip that wraps to 0.5 when looping and stops at 1.5 otherwise.
double AudioSystem::Position(const AudioVoice& v, double now) const {
  double length = v.clip->GetLength();
  double position = v.anchorPosition;
  if (!v.paused && !paused_) position += std::max(0.0, now - v.anchorTime) * Rate(v);
  if (v.loop && length > 0) return std::fmod(position, length);
  return std::min(position, length);
}

bool AudioSystem::Ended(const AudioVoice& v, double now) const {
  double length = v.clip->GetLength();
  // Without this a looping voice on an empty clip would never leave the list.
  if (length <= 0) return true;
  return !v.loop && Position(v, now) >= length;
}

// Call before changing pitch, loop or pause, or the time since the old anchor is counted under the
// new setting: 4 s played at pitch 1 would jump to 8 on a switch to 2.
void AudioSystem::Reanchor(AudioVoice& v, double now) {
  v.anchorPosition = Position(v, now);
  v.anchorTime = now;
}

void AudioSystem::Prune() {
  double now = Now();
  std::erase_if(voices_, [&](const AudioVoice& v) { return Ended(v, now); });
}

// The pointer leads into voices_, so it holds only until the next start, stop or prune.
AudioVoice* AudioSystem::Live(uint32_t id) {
  if (id == 0) return nullptr;
  Prune();
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

uint32_t AudioSystem::StartVoice(std::shared_ptr<const AudioClip> clip,
                                 const VoiceSettings& settings) {
  if (!clip || clip->GetSamples() == 0) return 0;
  Prune();
  double now = Now();
  AudioVoice v;
  v.id = nextId_++;
  // Skips 0 when the counter wraps, because 0 means no voice.
  if (nextId_ == 0) nextId_ = 1;
  v.clip = std::move(clip);
  v.ownerId = settings.ownerId;
  v.scale = settings.scale > 0 ? settings.scale : 0.0f;
  // Scale may exceed 1 but the product may not: 0.4 × 2 gives 0.8, while 0.8 × 2 is capped at 1.
  v.volume = Clamp01(Clamp01(settings.volume) * v.scale);
  v.pitch = settings.pitch;
  v.loop = settings.loop;
  v.oneShot = settings.oneShot;
  v.paused = settings.paused;
  v.muted = settings.muted;
  v.startTime = now;
  v.anchorTime = now;
  v.anchorPosition = ClampPosition(settings.startPosition, *v.clip);

  // Drops the older half in one go, so the shift is not paid on each start: 256 events become 128
  // before the new one is added.
  if (events_.size() >= kMaxPlayEvents)
    events_.erase(events_.begin(), events_.begin() + kMaxPlayEvents / 2);
  events_.push_back(PlayEvent{v.clip->GetName(), settings.sourcePath, v.volume, v.oneShot, v.loop,
                              v.muted, now, v.id});
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioSystem::StopVoice(uint32_t id) {
  std::erase_if(voices_, [id](const AudioVoice& v) { return v.id == id; });
}

void AudioSystem::StopOwner(int ownerId) {
  // Voices without an owner share id 0 and must not be stopped as a group.
  if (ownerId == 0) return;
  std::erase_if(voices_, [ownerId](const AudioVoice& v) { return v.ownerId == ownerId; });
}

std::vector<uint32_t> AudioSystem::VoicesOf(int ownerId) {
  std::vector<uint32_t> ids;
  if (ownerId == 0) return ids;
  Prune();
  for (auto& v : voices_)
    if (v.ownerId == ownerId) ids.push_back(v.id);
  return ids;
}

void AudioSystem::SetVoicePaused(uint32_t id, bool paused) {
  if (auto* v = Live(id); v && v->paused != paused) {
    Reanchor(*v, Now());
    v->paused = paused;
  }
}

void AudioSystem::SetVoiceVolume(uint32_t id, float volume) {
  if (auto* v = Live(id)) v->volume = Clamp01(Clamp01(volume) * v->scale);
}

void AudioSystem::SetVoiceMuted(uint32_t id, bool muted) {
  if (auto* v = Live(id)) v->muted = muted;
}

void AudioSystem::SetVoiceLoop(uint32_t id, bool loop) {
  if (auto* v = Live(id); v && v->loop != loop) {
    // Folds finished rounds away: 7 s into a 3 s loop becomes 1 s, leaving 2 s to play. Unfolded,
    // the voice would end at once.
    Reanchor(*v, Now());
    v->loop = loop;
  }
}

void AudioSystem::SetVoicePitch(uint32_t id, float pitch) {
  if (auto* v = Live(id)) {
    Reanchor(*v, Now());
    v->pitch = pitch;
  }
}

void AudioSystem::SeekVoice(uint32_t id, double position) {
  if (auto* v = Live(id)) {
    v->anchorTime = Now();
    v->anchorPosition = ClampPosition(position, *v->clip);
  }
}

const AudioVoice* AudioSystem::FindVoice(uint32_t id) {
  return Live(id);
}

double AudioSystem::VoicePosition(uint32_t id) {
  auto* v = Live(id);
  return v ? Position(*v, Now()) : 0.0;
}

const std::vector<AudioVoice>& AudioSystem::Voices() {
  Prune();
  return voices_;
}

float AudioSystem::OutputVolume(const AudioVoice& voice) const {
  return voice.muted ? 0.0f : voice.volume * volume_;
}

void AudioSystem::SetVolume(float volume) {
  volume_ = Clamp01(volume);
}

void AudioSystem::SetPaused(bool paused) {
  if (paused == paused_) return;
  double now = Now();
  // Has to precede the flip, since Position reads paused_. On resuming, this moves the anchors to
  // now, so the paused span is not counted.
  for (auto& v : voices_) Reanchor(v, now);
  paused_ = paused;
}

void AudioSystem::EndFrame(Runtime&) {
  // Releases the clips of ended voices even when nobody queries the system.
  Prune();
}

}  // namespace engine
