// WebAudio: plays the voices of a world's AudioSystem through the browser's Web Audio
// (emscripten's OpenAL on it). As the desktop's mixer does, after every frame Sync()
// mirrors the engine's list onto sources: starts, stops, pauses, volumes, pitch, loops
// and seeks. Browsers keep sound off until the player first touches the page (or
// clicks, or presses a key); until then the sources wait, and they start where the
// engine is. A browser that gives no Web Audio leaves the game silent, said once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/audio/audio_system.h"

namespace engine {

class AudioClip;

class WebAudio {
 public:
  // Pitches are clamped to the range Web Audio plays.
  static constexpr float kMinPitch = 0.125f;
  static constexpr float kMaxPitch = 8.0f;

  WebAudio() = default;
  ~WebAudio();
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  // False, after one log line, when the browser gives no Web Audio.
  bool Open();
  bool IsOpen() const { return context_ != nullptr; }
  // Whether the browser lets the page sound yet (after the first gesture).
  bool Sounding() const;

  void Sync(AudioSystem& audio);
  // While suspended (the page hidden) nothing sounds; the engine's pauses are kept.
  void SetSuspended(bool suspended);
  size_t VoiceCount() const { return voices_.size(); }
  // Voices whose sources play right now.
  size_t PlayingCount() const;

 private:
  struct Voice {
    unsigned source = 0;
    std::shared_ptr<const AudioClip> clip;
    float gain = -1;
    float pitch = -1;
    bool loop = false;
    bool playing = false;
  };
  struct ClipLess {
    bool operator()(const std::weak_ptr<const AudioClip>& a,
                    const std::weak_ptr<const AudioClip>& b) const {
      return a.owner_before(b);
    }
  };

  unsigned BufferOf(const std::shared_ptr<const AudioClip>& clip);
  void Stop(Voice& v);
  void Seek(Voice& v, double seconds);

  void* device_ = nullptr;
  void* context_ = nullptr;
  std::map<uint32_t, Voice> voices_;
  std::map<std::weak_ptr<const AudioClip>, unsigned, ClipLess> buffers_;
  bool suspended_ = false;
  bool wasSounding_ = false;
};

}  // namespace engine
