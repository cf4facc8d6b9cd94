#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Larger gaps between the device's and the engine's idea of a position are seeks.
constexpr double kResyncSeconds = 0.25;

}  // namespace

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (audioInitialized_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("audio: no audio device, the game runs silent: ") + SDL_GetError());
    return false;
  }
  audioInitialized_ = true;
  SDL_AudioSpec want{};
  want.freq = kDefaultRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    Log::Warning(std::string("audio: no audio device, the game runs silent: ") + SDL_GetError());
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    rate_ = have.freq > 0 ? have.freq : kDefaultRate;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Callback(void* self, uint8_t* stream, int bytes) {
  std::memset(stream, 0, static_cast<size_t>(bytes));
  static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<float*>(stream),
                                    bytes / static_cast<int>(2 * sizeof(float)));
}

void SdlAudio::Sync(AudioSystem& audio) {
  live_ = audio.Voices();
  const auto& live = live_;
  std::lock_guard lock(mutex_);
  allPaused_ = audio.IsPaused();
  std::erase_if(voices_, [&](const Voice& v) {
    return std::none_of(live.begin(), live.end(), [&](const AudioVoice& a) { return a.id == v.id; });
  });
  for (const AudioVoice& a : live) {
    if (!a.clip || a.clip->GetSamples() <= 0 || a.clip->GetFrequency() <= 0) continue;
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == a.id; });
    const double frequency = a.clip->GetFrequency();
    const double enginePosition = audio.VoicePosition(a.id) * frequency;
    if (it == voices_.end()) {
      Voice v;
      v.id = a.id;
      v.clip = a.clip;
      v.position = enginePosition;
      voices_.push_back(std::move(v));
      it = voices_.end() - 1;
    } else if (!it->done && std::abs(it->position - enginePosition) > kResyncSeconds * frequency) {
      // A seek, or a clock that drifted; wrapping loops compare within the clip.
      double length = static_cast<double>(a.clip->GetSamples());
      double gap = std::abs(it->position - enginePosition);
      if (!a.loop || std::min(gap, length - gap) > kResyncSeconds * frequency)
        it->position = enginePosition;
    }
    it->step = a.pitch > 0 ? frequency / rate_ * a.pitch : 0;
    it->gain = audio.OutputVolume(a);
    it->loop = a.loop;
    it->paused = a.paused;
  }
}

void SdlAudio::Mix(float* out, int frames) {
  std::lock_guard lock(mutex_);
  if (allPaused_ || suspended_) return;
  for (Voice& v : voices_) {
    if (v.paused || v.done || v.gain <= 0 || v.step <= 0) continue;
    const auto& pcm = v.clip->GetPcm();
    const int channels = v.clip->GetChannels();
    const int64_t length = v.clip->GetSamples();
    auto sample = [&](int64_t frame, int channel) {
      return pcm[static_cast<size_t>(frame * channels + std::min(channel, channels - 1))] *
             (1.0f / 32768.0f);
    };
    for (int i = 0; i < frames; ++i) {
      if (v.position >= static_cast<double>(length)) {
        if (!v.loop) {
          v.done = true;
          break;
        }
        v.position = std::fmod(v.position, static_cast<double>(length));
      }
      const int64_t a = static_cast<int64_t>(v.position);
      int64_t b = a + 1;
      if (b >= length) b = v.loop ? 0 : a;
      const float t = static_cast<float>(v.position - static_cast<double>(a));
      for (int c = 0; c < 2; ++c) {
        float s = sample(a, c) + (sample(b, c) - sample(a, c)) * t;
        out[2 * i + c] += s * v.gain;
      }
      v.position += v.step;
    }
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlAudio::SetSuspended(bool suspended) {
  std::lock_guard lock(mutex_);
  suspended_ = suspended;
}

size_t SdlAudio::VoiceCount() {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

}  // namespace engine
