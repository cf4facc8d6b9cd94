/*
 * Mirrors the engine's list of voices onto OpenAL sources, one source per voice id, with sample
 * buffers shared between voices of the same clip. Open must succeed first; until then Sync returns
 * at once. Each Sync drops voices the engine no longer lists, creates sources for new ones, then
 * passes on changed settings, corrects drift and starts or pauses. The engine's position is the
 * reference throughout, and a source is moved to it, never the reverse.
 */
#include "platform/web/web_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Larger gaps between a source's offset and the engine's position are seeks.
constexpr double kResyncSeconds = 0.25;

// clang-format off
// Web Audio starts only from a gesture, and a touch counts when it ends, not when it
// starts; whichever the page sees first resumes the context. Says so once it sounds.
EM_JS(void, ResumeOnGesture, (), {
  if (!AL.currentCtx) return;
  var audio = AL.currentCtx.audioCtx;
  var said = false;
  var say = function() {
    if (audio.state === "running" && !said) {
      said = true;
      console.log("audio: sound is on");
    }
  };
  audio.addEventListener("statechange", say);
  ["touchend", "pointerup", "mousedown", "keydown"].forEach(function(type) {
    // Listening in the capture phase on the document sees the gesture even if an element's own
    // handler stops it from bubbling. The listeners stay, so a context suspended again resumes at
    // the next gesture.
    document.addEventListener(type, function() {
      if (audio.state === "suspended") audio.resume().then(say, function() {});
    }, {capture : true});
  });
  say();
});

EM_JS(int, ContextRunning, (), {
  return AL.currentCtx && AL.currentCtx.audioCtx.state === "running" ? 1 : 0;
});
// clang-format on

ALenum FormatOf(const AudioClip& clip) {
  if (clip.GetChannels() == 1) return AL_FORMAT_MONO16;
  if (clip.GetChannels() == 2) return AL_FORMAT_STEREO16;
  return AL_NONE;
}

}  // namespace

// Order matters: a buffer still attached to a source cannot be deleted, so sources go first, and
// the context goes before its device is closed.
WebAudio::~WebAudio() {
  for (auto& [id, v] : voices_) Stop(v);
  for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
  if (context_ != nullptr) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
  }
  if (device_ != nullptr) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

bool WebAudio::Open() {
  if (context_ != nullptr) return true;
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device != nullptr ? alcCreateContext(device, nullptr) : nullptr;
  if (context == nullptr) {
    if (device != nullptr) alcCloseDevice(device);
    Log::Info("audio: the browser gives no Web Audio, so the game runs silent");
    return false;
  }
  alcMakeContextCurrent(context);
  device_ = device;
  context_ = context;
  // Must follow alcMakeContextCurrent, because the script looks up the current context and does
  // nothing without one.
  ResumeOnGesture();
  if (!Sounding()) Log::Info("audio: sound starts with the first touch, click or key");
  return true;
}

bool WebAudio::Sounding() const {
  return context_ != nullptr && ContextRunning() != 0;
}

size_t WebAudio::PlayingCount() const {
  return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(),
                                           [](const auto& v) { return v.second.playing; }));
}

// Returns 0 for a clip that cannot be played. That 0 is cached too, so the warning comes once per
// clip and not on every Sync.
unsigned WebAudio::BufferOf(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = buffers_.find(clip); it != buffers_.end()) return it->second;
  // Clips that went away leave their buffers behind; only a voice holds a clip.
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    // An expired clip has no voice holding it, hence no source using its buffer, so deleting it
    // here is allowed.
    if (it->first.expired()) {
      alDeleteBuffers(1, &it->second);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
  ALuint buffer = 0;
  const ALenum format = FormatOf(*clip);
  if (format != AL_NONE) {
    alGenBuffers(1, &buffer);
    const auto& pcm = clip->GetPcm();
    alBufferData(buffer, format, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                 clip->GetFrequency());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      buffer = 0;
    }
  }
  if (buffer == 0)
    Log::Warning("audio: cannot play the clip '" + clip->GetName() + "' (" +
                 std::to_string(clip->GetChannels()) + " channels)");
  buffers_[clip] = buffer;
  return buffer;
}

void WebAudio::Stop(Voice& v) {
  if (v.source != 0) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
    v.source = 0;
  }
  v.playing = false;
}

void WebAudio::Seek(Voice& v, double seconds) {
  // Web Audio refuses an offset past the clip's end.
  const double last = std::max(0.0, static_cast<double>(v.clip->GetLength()) - 1e-3);
  alSourcef(v.source, AL_SEC_OFFSET, static_cast<float>(std::clamp(seconds, 0.0, last)));
}

void WebAudio::SetSuspended(bool suspended) {
  // Takes effect at the next Sync, which pauses or restarts the sources.
  suspended_ = suspended;
}

void WebAudio::Sync(AudioSystem& audio) {
  if (context_ == nullptr) return;
  const std::vector<AudioVoice> live = audio.Voices();
  for (auto it = voices_.begin(); it != voices_.end();) {
    const uint32_t id = it->first;
    if (std::none_of(live.begin(), live.end(), [id](const AudioVoice& a) { return a.id == id; })) {
      Stop(it->second);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  // Before the first gesture the sources stand still; once sound is on each starts
  // where the engine has got to.
  const bool sounding = Sounding();
  // On the first Sync with sound, every source is moved to the engine's position, even when the
  // gap is below kResyncSeconds.
  const bool justOn = sounding && !wasSounding_;
  wasSounding_ = sounding;
  for (const AudioVoice& a : live) {
    if (!a.clip || a.clip->GetSamples() <= 0 || a.clip->GetFrequency() <= 0) continue;
    Voice& v = voices_[a.id];
    if (v.source == 0) {
      const ALuint buffer = BufferOf(a.clip);
      // The voice stays in the map with source 0, so the next Sync asks again and gets the cached
      // answer.
      if (buffer == 0) continue;
      alGenSources(1, &v.source);
      alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      v.clip = a.clip;
      v.loop = a.loop;
      alSourcei(v.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
      Seek(v, audio.VoicePosition(a.id));
    }
    const float gain = std::clamp(audio.OutputVolume(a), 0.0f, 1.0f);
    // The stored gain begins at -1, outside the clamped range, so a new source always receives its
    // volume.
    if (gain != v.gain) alSourcef(v.source, AL_GAIN, v.gain = gain);
    // A pitch of zero or less keeps the last one set; `run` below then pauses the source instead.
    const float pitch = a.pitch > 0 ? std::clamp(a.pitch, kMinPitch, kMaxPitch) : v.pitch;
    if (pitch > 0 && pitch != v.pitch) alSourcef(v.source, AL_PITCH, v.pitch = pitch);
    if (a.loop != v.loop) {
      v.loop = a.loop;
      alSourcei(v.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    }

    // Nothing is started before sound is on: the browser would refuse it, and say so.
    const bool run = !(a.paused || audio.IsPaused() || !(a.pitch > 0)) && !suspended_ && sounding;
    const double target = audio.VoicePosition(a.id);
    if (sounding) {
      float at = 0;
      alGetSourcef(v.source, AL_SEC_OFFSET, &at);
      double gap = std::abs(at - target);
      const double length = a.clip->GetLength();
      // Measures the shorter way round a loop: in a 10 s clip, a source at 9.95 and an engine at
      // 0.05 are 9.9 apart, which becomes 0.1 and causes no seek.
      if (v.loop && length > 0) gap = std::min(gap, length - gap);
      if (justOn || gap > kResyncSeconds) Seek(v, target);
    }
    // `playing` remembers the last command given, so alSourcePlay is sent once per start; sent to
    // a source already playing, it would restart it from the beginning.
    if (run && !v.playing) {
      alSourcePlay(v.source);
      v.playing = true;
    } else if (!run && v.playing) {
      alSourcePause(v.source);
      v.playing = false;
    }
  }
}

}  // namespace engine
