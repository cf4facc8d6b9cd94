#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Larger gaps between where a channel must be and the engine's position are seeks.
constexpr double kResyncSeconds = 0.25;
// A converted clip no voice has used for this long (engine time) is dropped.
constexpr double kCacheSeconds = 30;
constexpr int kChunkFrames = 1024;

// SDL_mixer keeps one device and one set of channels per process.
bool mixerTaken = false;

// Pitch is applied by pretending the clip was recorded at another rate: 44100 Hz at pitch 1.5, if
// within the limits, counts as 66150 Hz and so converts to fewer frames.
int RateFor(const AudioClip& clip, float pitch) {
  const double p = std::clamp<double>(pitch, SdlAudio::kMinPitch, SdlAudio::kMaxPitch);
  return std::max(1, static_cast<int>(std::lround(clip.GetFrequency() * p)));
}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, ALSA prints a screenful of its own configuration errors
// before SDL gives up; SDL's error already says why, in one line.
void QuietAlsa() {
  static const bool done = [] {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return true;
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&IgnoreAlsaMessage);
    return true;
  }();
  (void)done;
}

void SaySilent(const char* why) {
  Log::Info(std::string("audio: no sound device, so the game runs silent (") + why + ")");
}

}  // namespace

bool SdlAudio::CacheKeyLess::operator()(const CacheKey& a, const CacheKey& b) const {
  // Ordered by ownership rather than by pointer value, so a key keeps its place in the map after
  // its clip has expired.
  if (a.clip.owner_before(b.clip)) return true;
  if (b.clip.owner_before(a.clip)) return false;
  return a.rate < b.rate;
}

SdlAudio::~SdlAudio() {
  // Channels must be halted and chunks freed while the mixer is still open.
  for (auto& [id, v] : voices_) Stop(v);
  voices_.clear();
  cache_.clear();
  if (open_) {
    Mix_CloseAudio();
    mixerTaken = false;
  }
  if (audioInitialized_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
  if (open_) return true;
  if (mixerTaken) {
    Log::Warning("audio: the mixer is already open for another player, this one stays silent");
    return false;
  }
  if (!audioInitialized_) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      SaySilent(SDL_GetError());
      return false;
    }
    audioInitialized_ = true;
  }
  if (Mix_OpenAudioDevice(kDefaultRate, AUDIO_S16SYS, 2, kChunkFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    SaySilent(Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInitialized_ = false;
    return false;
  }
  int rate = 0, channels = 0;
  uint16_t format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  rate_ = rate > 0 ? rate : kDefaultRate;
  format_ = format;
  channels_ = channels > 0 ? channels : 2;
  frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
  channelOwner_.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
  open_ = true;
  mixerTaken = true;
  return true;
}

int SdlAudio::ChannelOf(uint32_t voiceId) const {
  auto it = voices_.find(voiceId);
  return it == voices_.end() ? -1 : it->second.channel;
}

void SdlAudio::Sync(AudioSystem& audio) {
  if (!open_) return;
  // The engine's clock, not the wall's: a stalled frame then never reads as a
  // seek, and the positions it reports are on the same timeline.
  const double now = audio.Now();
  // The first Sync has no earlier time to measure from, and a clock that steps back counts as no
  // time.
  const double elapsed = synced_ ? std::max(0.0, now - lastSync_) : 0.0;
  lastSync_ = now;
  synced_ = true;

  live_ = audio.Voices();
  for (auto it = voices_.begin(); it != voices_.end();) {
    const uint32_t id = it->first;
    if (std::none_of(live_.begin(), live_.end(),
                     [id](const AudioVoice& a) { return a.id == id; })) {
      Stop(it->second);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }

  for (const AudioVoice& a : live_) {
    // Start divides by the frequency, so such clips must not reach it.
    if (!a.clip || a.clip->GetSamples() <= 0 || a.clip->GetFrequency() <= 0 ||
        a.clip->GetChannels() <= 0)
      continue;
    Voice& v = voices_[a.id];
    v.id = a.id;
    // Uses the running state left by the previous Sync, since that is how the voice spent the
    // elapsed time. Positions are in clip seconds, so pitch scales the step.
    if (v.started && v.running) {
      v.position += elapsed * v.pitch;
      v.position =
          v.loop && v.length > 0 ? std::fmod(v.position, v.length) : std::min(v.position, v.length);
    }
    const double target = audio.VoicePosition(a.id);
    // Written as a negation so that a NaN pitch also holds the voice.
    const bool holds = a.paused || audio.IsPaused() || !(a.pitch > 0);
    const bool running = !holds && !suspended_;
    // A held voice without a usable pitch keeps its rate, so it is not restarted for that alone.
    const int rate = a.pitch > 0 ? RateFor(*a.clip, a.pitch) : v.rate;
    const int volume = std::clamp(
        static_cast<int>(std::lround(audio.OutputVolume(a) * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);

    double gap = std::abs(v.position - target);
    // Measures the short way round a loop: in a 10 s clip, 9.95 and 0.05 are 0.1 apart, not 9.9.
    if (v.loop && v.length > 0) gap = std::min(gap, v.length - gap);
    if (!v.started || rate != v.rate || a.loop != v.loop || gap > kResyncSeconds) {
      // A voice that is not running takes no channel until it first runs.
      if (running) {
        Start(v, a, rate, target, volume, now);
      } else if (v.started) {
        // Starts afresh where the engine is once it runs again.
        Stop(v);
        v.started = false;
      }
    }
    v.holds = holds;
    v.running = running && v.started;
    // Start has already stored the volume it set, so this only handles changes on a channel that
    // plays on.
    if (v.channel >= 0 && volume != v.volume) Mix_Volume(v.channel, volume);
    v.volume = volume;
    ApplyPause(v);
  }
  TrimCache(now);
}

void SdlAudio::SetSuspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  for (auto& [id, v] : voices_) {
    // Keeps the next Sync from adding the suspended time to the estimate; that Sync sets the flag
    // again.
    if (suspended) v.running = false;
    ApplyPause(v);
  }
}

void SdlAudio::ApplyPause(Voice& v) {
  if (v.channel < 0) return;
  // A voice the engine holds stays paused when the suspension ends.
  const bool pause = v.holds || suspended_;
  if (pause == v.pauseApplied) return;
  if (pause)
    Mix_Pause(v.channel);
  else
    Mix_Resume(v.channel);
  v.pauseApplied = pause;
}

void SdlAudio::Start(Voice& v, const AudioVoice& a, int rate, double position, int volume,
                     double now) {
  // The old chunk, rotated copy and converted data may be released below, so the channel must stop
  // reading first.
  if (v.channel >= 0) Mix_HaltChannel(v.channel);
  if (v.chunk) Mix_FreeChunk(v.chunk);
  v.chunk = nullptr;
  v.rotated.clear();
  v.data = Convert(a.clip, rate, now);
  v.rate = rate;
  // Taken from the rounded and clamped rate, not the requested pitch, so the estimate follows what
  // is actually heard.
  v.pitch = static_cast<double>(rate) / a.clip->GetFrequency();
  v.length = a.clip->GetLength();
  v.loop = a.loop;
  v.position = position;
  v.started = true;
  // Playing a channel anew leaves it unpaused, whatever was applied before.
  v.pauseApplied = false;

  const int64_t frames = v.data ? v.data->frames : 0;
  int64_t offset = 0;
  if (frames > 0 && v.length > 0)
    offset = std::clamp<int64_t>(std::llround(position / v.length * static_cast<double>(frames)), 0,
                                 frames);
  if (offset >= frames && (!a.loop || frames == 0)) {
    // Nothing left to play (or nothing that converted): the voice stays silent.
    if (v.channel >= 0) channelOwner_[static_cast<size_t>(v.channel)] = 0;
    // The voice still counts as started, so Sync does not retry it until its rate, looping or
    // position changes.
    v.channel = -1;
    return;
  }
  if (offset >= frames) offset = 0;
  const size_t frameBytes = static_cast<size_t>(frameBytes_);
  const uint8_t* bytes = v.data->bytes.data();
  const size_t skip = static_cast<size_t>(offset) * frameBytes;
  const size_t total = static_cast<size_t>(frames) * frameBytes;
  // The mixer loops a chunk from its beginning, so the samples are reordered: 10 frames from
  // offset 3 become 3..9, 0..2.
  if (a.loop && offset > 0) {
    // Looping the rotated clip plays it on from `offset` for ever.
    v.rotated.reserve(total);
    v.rotated.insert(v.rotated.end(), bytes + skip, bytes + total);
    v.rotated.insert(v.rotated.end(), bytes, bytes + skip);
    v.chunk = Mix_QuickLoad_RAW(v.rotated.data(), static_cast<Uint32>(total));
  } else {
    // The mixer only reads the buffer, which the voice keeps alive through `data`.
    v.chunk =
        Mix_QuickLoad_RAW(const_cast<uint8_t*>(bytes + skip), static_cast<Uint32>(total - skip));
  }
  // A restarted voice keeps the channel it already has.
  if (v.chunk && v.channel < 0) v.channel = TakeChannel(v.id);
  if (v.channel >= 0) {
    // Set before playing, so a reused channel never sounds at its previous level.
    Mix_Volume(v.channel, volume);
    v.volume = volume;
  }
  if (v.channel < 0 || Mix_PlayChannel(v.channel, v.chunk, a.loop ? -1 : 0) < 0) {
    Log::Warning("audio: cannot play the clip '" + a.clip->GetName() + "': " + Mix_GetError());
    Stop(v);
  }
}

// Leaves the started flag alone; a caller that wants the voice to begin again clears it.
void SdlAudio::Stop(Voice& v) {
  // Halted first: the mixer thread reads the chunk until then.
  if (v.channel >= 0) {
    Mix_HaltChannel(v.channel);
    channelOwner_[static_cast<size_t>(v.channel)] = 0;
    v.channel = -1;
  }
  // Frees only the chunk header: the samples belong to the rotated copy or the converted data.
  if (v.chunk) Mix_FreeChunk(v.chunk);
  v.chunk = nullptr;
  v.rotated.clear();
  v.rotated.shrink_to_fit();
  v.data.reset();
}

int SdlAudio::TakeChannel(uint32_t voiceId) {
  // Our own book, not Mix_Playing: a channel whose sound played out still
  // belongs to its voice until the engine drops it.
  for (size_t c = 0; c < channelOwner_.size(); ++c) {
    if (channelOwner_[c] == 0) {
      channelOwner_[c] = voiceId;
      return static_cast<int>(c);
    }
  }
  const size_t first = channelOwner_.size();
  const int count = Mix_AllocateChannels(static_cast<int>(std::max<size_t>(first * 2, 1)));
  // The mixer could not grow; the caller gets -1 and gives up on the voice.
  if (count <= static_cast<int>(first)) return -1;
  channelOwner_.resize(static_cast<size_t>(count), 0);
  channelOwner_[first] = voiceId;
  return static_cast<int>(first);
}

std::shared_ptr<const SdlAudio::Converted> SdlAudio::Convert(
    const std::shared_ptr<const AudioClip>& clip, int rate, double now) {
  CacheKey key{clip, rate};
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.lastUsed = now;
    return it->second.data;
  }
  // Entered before converting, so a failure leaves a null entry: later calls return null without
  // converting or logging again until it is trimmed.
  CacheEntry& entry = cache_[key];
  entry.lastUsed = now;
  // One conversion of the whole clip: a stream would keep back its resampler's
  // tail, and the clip would end (or loop) early.
  SDL_AudioCVT cvt;
  // The source rate already includes the pitch, so this one resampling does both jobs.
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->GetChannels()), rate, format_,
                        static_cast<Uint8>(channels_), rate_) < 0) {
    Log::Warning("audio: cannot convert the clip '" + clip->GetName() +
                 "' for the device: " + SDL_GetError());
    return nullptr;
  }
  const auto& pcm = clip->GetPcm();
  const size_t inBytes = pcm.size() * sizeof(int16_t);
  auto converted = std::make_shared<Converted>();
  // SDL converts in place and may need len_mult times the input size on the way.
  converted->bytes.resize(inBytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(converted->bytes.data(), pcm.data(), inBytes);
  size_t outBytes = inBytes;
  if (cvt.needed) {
    cvt.buf = converted->bytes.data();
    cvt.len = static_cast<int>(inBytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      Log::Warning("audio: cannot convert the clip '" + clip->GetName() +
                   "' for the device: " + SDL_GetError());
      return nullptr;
    }
    outBytes = static_cast<size_t>(cvt.len_cvt);
  }
  // Whole frames only; a partial one at the end would shift the channels when the clip loops.
  converted->frames = static_cast<int64_t>(outBytes / static_cast<size_t>(frameBytes_));
  converted->bytes.resize(static_cast<size_t>(converted->frames) * frameBytes_);
  converted->bytes.shrink_to_fit();
  entry.data = std::move(converted);
  return entry.data;
}

void SdlAudio::TrimCache(double now) {
  for (auto it = cache_.begin(); it != cache_.end();) {
    CacheEntry& e = it->second;
    // The cache itself holds one reference, so more than one means a voice has it.
    if (e.data && e.data.use_count() > 1) e.lastUsed = now;  // a voice plays it
    // Erasing cannot cut off a sound, because a playing voice holds its own reference to the
    // samples.
    if (it->first.clip.expired() || now - e.lastUsed > kCacheSeconds)
      it = cache_.erase(it);
    else
      ++it;
  }
}

}  // namespace engine
