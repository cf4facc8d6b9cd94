/*
 * Plays loaded clips as streams on top of AudioSystem voices. Load puts a clip in files_, and Play
 * starts a voice for it and records a Stream that refers to the voice by id. Voices can end by
 * themselves, so Prune compares streams_ with the live voices before streams are looked up,
 * counted or given room. EndFrame, run through the runtime's subsystem list, measures how much of
 * each clip has played and ends streams with a finite repeat count.
 */
#include "platform/sdk/sound_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/scene/raw_assets.h"

namespace engine {
namespace {

constexpr float kMinRate = 0.5f;
constexpr float kMaxRate = 2.0f;

// NaN reads as 0.
float Clamp01(float x) {
  return x > 0 ? std::min(x, 1.0f) : 0.0f;
}

// Hands out the current value and wraps from INT32_MAX to 1, so an id is never 0 or negative.
int NextId(int& counter) {
  int id = counter;
  counter = counter == INT32_MAX ? 1 : counter + 1;
  return id;
}

}  // namespace

SoundPool::SoundPool(Runtime& runtime, int maxStreams)
    : runtime_(runtime), maxStreams_(std::max(1, maxStreams)) {
  runtime_.AddSubsystem(this);
}

SoundPool::~SoundPool() {
  // Stops the voices so that a looping one does not sound on after the pool; with no audio service
  // there is nothing to stop.
  if (auto* audio = runtime_.FindService<AudioSystem>())
    for (const Stream& s : streams_) audio->StopVoice(s.voice);
  runtime_.RemoveSubsystem(this);
}

AudioSystem& SoundPool::Audio() {
  return runtime_.Service<AudioSystem>();
}

int SoundPool::Load(std::string_view path) {
  File file{NextId(nextFileId_), nullptr};
  if (!path.empty()) {
    std::string why;
    const auto found = RawAssets::Find(runtime_, path, why);
    if (found.empty())
      Log::Error("sound pool: cannot load '" + std::string(path) + "': " + why);
    else
      file.clip = AudioClip::LoadFile(found, found.stem().string());
  }
  // Stored even when the clip is null, so a failed load still has an id, which Play later turns
  // into a silent 0.
  files_.push_back(std::move(file));
  return files_.back().id;
}

bool SoundPool::Unload(int fileId) {
  // Streams keep no file id, only their voice, so removing the entry leaves them in place.
  return std::erase_if(files_, [fileId](const File& f) { return f.id == fileId; }) > 0;
}

std::shared_ptr<const AudioClip> SoundPool::ClipOf(int fileId) const {
  for (const File& f : files_)
    if (f.id == fileId) return f.clip;
  return nullptr;
}

float SoundPool::Volume(float left, float right) {
  left = Clamp01(left);
  // Tested before clamping, which would turn the negative marker into 0. Volumes 0.3 and 0.8 give
  // 0.8, while 0.3 and -1 give 0.3.
  if (right < 0) return left;
  right = Clamp01(right);
  if (left != right && !panningSaid_) {
    Log::Info("sound pool: no stereo panning here; a stream sounds at the louder of its volumes");
    panningSaid_ = true;
  }
  return std::max(left, right);
}

int SoundPool::Play(int fileId, float leftVolume, float rightVolume, int priority, int loop,
                    float rate) {
  auto file = std::find_if(files_.begin(), files_.end(),
                           [fileId](const File& f) { return f.id == fileId; });
  if (file == files_.end()) {
    Log::Warning("sound pool: play of the unknown file id " + std::to_string(fileId));
    return 0;
  }
  if (!file->clip || file->clip->GetSamples() == 0) return 0;
  // Streams that have already ended must not count against the limit or be picked as the victim.
  Prune();
  if (static_cast<int>(streams_.size()) >= maxStreams_) {
    // The first of the lowest priority is the oldest of them: streams are kept in start order.
    auto victim =
        std::min_element(streams_.begin(), streams_.end(),
                         [](const Stream& a, const Stream& b) { return a.priority < b.priority; });
    // Equal priority gives way: in a full pool with priorities 3, 1, 1, a new stream of 1 replaces
    // the older 1, and one of 0 is refused.
    if (victim->priority > priority) return 0;
    Audio().StopVoice(victim->voice);
    streams_.erase(victim);
  }
  Stream s;
  // NaN needs its own case because std::clamp would pass it through.
  s.rate = std::isnan(rate) ? 1.0f : std::clamp(rate, kMinRate, kMaxRate);
  VoiceSettings settings;
  settings.volume = Volume(leftVolume, rightVolume);
  settings.pitch = s.rate;
  // A finite repeat count also starts as a looping voice; EndFrame switches the loop off when the
  // last play begins.
  settings.loop = loop != 0;
  settings.oneShot = loop == 0;
  s.voice = Audio().StartVoice(file->clip, settings);
  if (s.voice == 0) return 0;
  s.id = NextId(nextStreamId_);
  s.priority = priority;
  s.repeats = loop < 0 ? -1 : loop;
  s.lastTime = Audio().Now();
  s.length = file->clip->GetLength();
  streams_.push_back(s);
  return s.id;
}

SoundPool::Stream* SoundPool::Find(int streamId) {
  if (streamId == 0) return nullptr;
  // After this, a stream found here has a voice in the system's list. The returned pointer is good
  // only until streams_ next changes.
  Prune();
  for (Stream& s : streams_)
    if (s.id == streamId) return &s;
  return nullptr;
}

void SoundPool::Stop(int streamId) {
  if (Stream* s = Find(streamId)) {
    Audio().StopVoice(s->voice);
    std::erase_if(streams_, [streamId](const Stream& x) { return x.id == streamId; });
  }
}

void SoundPool::SetVolume(int streamId, float leftVolume, float rightVolume) {
  if (Stream* s = Find(streamId)) Audio().SetVoiceVolume(s->voice, Volume(leftVolume, rightVolume));
}

float SoundPool::StreamVolume(int streamId) {
  Stream* s = Find(streamId);
  const AudioVoice* v = s ? Audio().FindVoice(s->voice) : nullptr;
  return v ? v->volume : -1.0f;
}

int SoundPool::ActiveStreams() {
  Prune();
  return static_cast<int>(streams_.size());
}

void SoundPool::Prune() {
  if (streams_.empty()) return;
  const std::vector<AudioVoice>& voices = Audio().Voices();
  std::erase_if(streams_, [&](const Stream& s) {
    return std::none_of(voices.begin(), voices.end(),
                        [&](const AudioVoice& v) { return v.id == s.voice; });
  });
}

void SoundPool::EndFrame(Runtime&) {
  // Must come first: the loop below reads v without a null check, relying on each remaining stream
  // having a voice.
  Prune();
  AudioSystem& audio = Audio();
  const double now = audio.Now();
  // A stream that repeats a given number of times loops until its last play has
  // begun, then runs out at the clip's end.
  std::erase_if(streams_, [&](Stream& s) {
    const AudioVoice* v = audio.FindVoice(s.voice);
    // Counts clip time, not clock time: 0.5 s at rate 2 adds 1 s. lastTime advances during a pause
    // too, so paused time is not added on resuming.
    if (!audio.IsPaused() && !v->paused) s.played += std::max(0.0, now - s.lastTime) * s.rate;
    s.lastTime = now;
    if (s.repeats <= 0) return false;
    // With loop 2 and a 1.5 s clip, looping is switched off once played reaches 3.0 and the stream
    // ends at 4.5.
    if (s.played >= (s.repeats + 1) * s.length) {
      audio.StopVoice(s.voice);
      return true;
    }
    if (v->loop && s.played >= s.repeats * s.length) audio.SetVoiceLoop(s.voice, false);
    return false;
  });
}

}  // namespace engine
