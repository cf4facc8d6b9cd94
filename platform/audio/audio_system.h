// The audio state of one world: every voice that sounds (for a backend to mirror
// on a real mixer), a record of what was played and how loud (for tests), and
// the global volume and pause. Playback positions follow the unscaled game
// clock, so the time scale never stretches a sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"

namespace engine {

class AudioClip;

inline constexpr size_t kMaxPlayEvents = 256;

// One start of a sound.
struct PlayEvent {
  std::string clip;    // the clip's name
  std::string source;  // entity path of the playing source; empty for a voice without one
  float volume = 1;    // effective: source volume × one-shot scale (mute and master volume apart)
  bool oneShot = false;
  bool loop = false;
  bool muted = false;
  double startTime = 0;  // unscaled game time
  uint32_t voice = 0;
};

// A sound that is playing or paused. A non-looping voice ends, and leaves the
// list, when its position reaches the clip's length.
struct AudioVoice {
  uint32_t id = 0;  // never 0
  std::shared_ptr<const AudioClip> clip;
  int ownerId = 0;   // instance id of the owning source; 0 without one
  float volume = 1;  // effective volume as in PlayEvent: base volume × scale
  float scale = 1;   // the one-shot's volume scale (1 for other voices)
  float pitch = 1;   // playback rate; at 0 or below the position holds still
  bool loop = false;
  bool oneShot = false;
  bool paused = false;  // by its owner; the global pause is AudioSystem::IsPaused()
  bool muted = false;
  double startTime = 0;
  // While running, the position is anchorPosition + (now - anchorTime) × pitch.
  double anchorTime = 0;
  double anchorPosition = 0;
};

struct VoiceSettings {
  float volume = 1;  // the source's volume
  float scale = 1;
  float pitch = 1;
  bool loop = false;
  bool oneShot = false;
  bool muted = false;
  bool paused = false;
  double startPosition = 0;  // seconds into the clip
  int ownerId = 0;
  std::string sourcePath;  // for the play record
};

class AudioSystem : public Subsystem {
 public:
  SubsystemOrder Order() const override { return SubsystemOrder::Audio; }
  explicit AudioSystem(Runtime& runtime);

  // Starts a voice and records a PlayEvent; answers its id, or 0 (and nothing
  // sounds) without a clip or for a clip without samples.
  uint32_t StartVoice(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings);
  // The calls on a voice that has ended or never existed do nothing.
  void StopVoice(uint32_t id);
  void SetVoicePaused(uint32_t id, bool paused);
  // The base volume; the voice sounds at that × its scale.
  void SetVoiceVolume(uint32_t id, float volume);
  void SetVoiceMuted(uint32_t id, bool muted);
  void SetVoiceLoop(uint32_t id, bool loop);
  void SetVoicePitch(uint32_t id, float pitch);
  void SeekVoice(uint32_t id, double position);
  // Stops every voice of one owner.
  void StopOwner(int ownerId);
  // Ids of the voices of one owner that have not ended, oldest first.
  std::vector<uint32_t> VoicesOf(int ownerId);

  // Null once the voice was stopped or played to its end.
  const AudioVoice* FindVoice(uint32_t id);
  // Seconds into the clip (wrapped for a loop); 0 for a voice that is gone.
  double VoicePosition(uint32_t id);
  // Every voice that has not ended, oldest first.
  const std::vector<AudioVoice>& Voices();
  // What a mixer should apply: the voice's volume, its mute and the global volume.
  float OutputVolume(const AudioVoice& voice) const;

  // The most recent starts, oldest first: at most kMaxPlayEvents, so a long run holds
  // a few kilobytes of them, not every sound it ever played.
  const std::vector<PlayEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }

  // Global volume 0..1, applied on top of every voice.
  float GetVolume() const { return volume_; }
  void SetVolume(float volume);
  // While paused no voice advances (the app in the background, a pause menu).
  bool IsPaused() const { return paused_; }
  void SetPaused(bool paused);

  // The clock voices run on: the runtime's unscaled time.
  double Now() const;

  void EndFrame(Runtime&) override;
  // Sound stops while the app is paused and resumes with it.
  void AppPause(Runtime&, bool paused) override { SetPaused(paused); }

 private:
  AudioVoice* Live(uint32_t id);
  double Position(const AudioVoice& v, double now) const;
  bool Ended(const AudioVoice& v, double now) const;
  void Reanchor(AudioVoice& v, double now);
  void Prune();

  Runtime& runtime_;
  std::vector<AudioVoice> voices_;
  std::vector<PlayEvent> events_;
  uint32_t nextId_ = 1;
  float volume_ = 1;
  bool paused_ = false;
};

}  // namespace engine
