// SdlAudio: plays the voices of a world's AudioSystem through SDL2_mixer. The
// engine decides what sounds; after every frame Sync() mirrors that list onto the
// mixer's channels (starts, stops, pauses, volumes, pitch, loops, seeks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/audio_system.h"

struct Mix_Chunk;

namespace engine {

class AudioClip;

class SdlAudio {
 public:
  // The rate asked of the device; it may give another.
  static constexpr int kDefaultRate = 48000;
  // Channels made at Open; more are added when every one is busy.
  static constexpr int kInitialChannels = 16;
  // Pitches are clamped to this range: a converted clip grows as 1 / pitch.
  static constexpr float kMinPitch = 0.125f;
  static constexpr float kMaxPitch = 8.0f;

  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // False, after one log line, when there is no audio device: the game then runs
  // silent. The mixer is one per process, so only one SdlAudio can be open at a time.
  bool Open();
  bool IsOpen() const { return open_; }
  int SampleRate() const { return rate_; }

  // New voices start where the engine says they are (a start position); voices
  // the engine dropped stop; a voice whose engine position jumped away from where
  // its channel must be (a seek) restarts there. Paused voices, the global pause
  // and a pitch of 0 or below hold their channels still.
  void Sync(AudioSystem& audio);
  // While suspended nothing sounds (the frame loop stopped in the background);
  // the engine's own pauses are kept.
  void SetSuspended(bool suspended);
  // Voices mirrored right now (playing, paused, waiting to start or played out).
  size_t VoiceCount() const { return voices_.size(); }
  // The mixer channel a voice plays on; -1 when it has none.
  int ChannelOf(uint32_t voiceId) const;

 private:
  // One clip at one pitch in the device's format.
  struct Converted {
    std::vector<uint8_t> bytes;
    int64_t frames = 0;
  };
  // Keyed by the clip's ownership, so a new clip at a freed clip's address is another key.
  struct CacheKey {
    std::weak_ptr<const AudioClip> clip;
    int rate = 0;
  };
  struct CacheKeyLess {
    bool operator()(const CacheKey& a, const CacheKey& b) const;
  };
  struct CacheEntry {
    std::shared_ptr<const Converted> data;  // null when the clip cannot be converted
    double lastUsed = 0;
  };
  struct Voice {
    uint32_t id = 0;
    std::shared_ptr<const Converted> data;  // what the chunk points into
    std::vector<uint8_t> rotated;           // a loop started part-way: from there, then its start
    Mix_Chunk* chunk = nullptr;
    int channel = -1;
    int rate = 0;  // the clip's frequency × pitch it was converted from
    double pitch = 1;
    double length = 0;  // the clip's seconds
    bool loop = false;
    bool started = false;
    // Where the channel must be, in seconds into the clip: the mixer cannot say.
    double position = 0;
    bool running = false;  // the channel advanced since the last Sync
    bool holds = false;    // held still by the engine: paused, globally paused, pitch <= 0
    bool pauseApplied = false;
    int volume = -1;
  };

  std::shared_ptr<const Converted> Convert(const std::shared_ptr<const AudioClip>& clip, int rate,
                                           double now);
  void Start(Voice& v, const AudioVoice& a, int rate, double position, int volume, double now);
  void Stop(Voice& v);
  void ApplyPause(Voice& v);
  int TakeChannel(uint32_t voiceId);
  void TrimCache(double now);

  // A copy of the engine's list: asking for positions may prune the original.
  std::vector<AudioVoice> live_;
  std::map<uint32_t, Voice> voices_;
  std::map<CacheKey, CacheEntry, CacheKeyLess> cache_;
  std::vector<uint32_t> channelOwner_;  // voice id per mixer channel, 0 when free
  double lastSync_ = 0;
  bool synced_ = false;
  bool suspended_ = false;
  bool open_ = false;
  bool audioInitialized_ = false;
  int rate_ = kDefaultRate;
  uint16_t format_ = 0;
  int channels_ = 2;
  int frameBytes_ = 4;
};

}  // namespace engine
