// SdlAudio: plays the voices of a world's AudioSystem on an SDL audio device. The
// engine decides what sounds; after every frame Sync() mirrors that list (starts,
// stops, pauses, volumes, pitch, loops) and the device thread mixes the clips' PCM.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_system.h"

namespace engine {

class AudioClip;

class SdlAudio {
 public:
  // The rate Mix() produces until a device says otherwise.
  static constexpr int kDefaultRate = 48000;

  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // False, after one log line, when there is no audio device: the game then runs silent.
  bool Open();
  bool IsOpen() const { return device_ != 0; }
  int SampleRate() const { return rate_; }

  // New voices start where the engine says they are (a seek, a start
  // position); voices the engine dropped stop; a voice whose position drifted
  // from the engine's by more than a fraction of a second is moved back.
  void Sync(AudioSystem& audio);
  // Adds `frames` interleaved stereo frames of everything playing to `out`
  // (the device callback; tests call it without a device).
  void Mix(float* out, int frames);
  // While suspended nothing sounds (the frame loop stopped in the background).
  void SetSuspended(bool suspended);
  // Voices mirrored right now (playing, paused or played out).
  size_t VoiceCount();

 private:
  struct Voice {
    uint32_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // sample frames into the clip
    double step = 1;      // clip frames per output frame
    float gain = 1;
    bool loop = false;
    bool paused = false;
    bool done = false;  // a one-time sound that reached its end
  };
  static void Callback(void* self, uint8_t* stream, int bytes);

  // A copy of the engine's list: asking for positions may prune the original.
  std::vector<AudioVoice> live_;
  std::mutex mutex_;
  std::vector<Voice> voices_;
  bool allPaused_ = false;
  bool suspended_ = false;
  uint32_t device_ = 0;
  int rate_ = kDefaultRate;
  bool audioInitialized_ = false;
};

}  // namespace engine
