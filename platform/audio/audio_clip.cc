/*
 * Turns audio files or bytes in memory into clips of interleaved 16-bit PCM, or makes silent ones.
 * One build setting picks the decoder: libsndfile, or the WAV reader alone. With libsndfile, files
 * and memory differ only in how the stream is opened; ReadAll then does the reading, the checks
 * and the closing for both. Failures come back as null through Fail, and every clip passes through
 * the constructor, which settles its channels, rate and length.
 */
#include "platform/audio/audio_clip.h"

#if !ENGINE_AUDIO_WAV_ONLY
#include <sndfile.h>
#endif

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio/wav_reader.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// A corrupt header can claim any length, so the PCM grows as it is read and
// stops at a bound (about twelve minutes of 44.1 kHz stereo).
constexpr size_t kMaxSamples = size_t{64} << 20;
#if !ENGINE_AUDIO_WAV_ONLY
constexpr sf_count_t kChunkFrames = 4096;

// A read position over borrowed bytes; the bytes have to outlive the sound handle that reads
// through it.
struct MemoryFile {
  std::span<const uint8_t> bytes;
  sf_count_t offset = 0;
};

sf_count_t MemLength(void* user) {
  return static_cast<MemoryFile*>(user)->bytes.size();
}

// The result is held within the data, which keeps MemRead's remaining count from going negative.
// With 100 bytes and the position at 90, moving on by 20 stops at 100.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t size = m->bytes.size();
  sf_count_t target = whence == SEEK_SET   ? offset
                      : whence == SEEK_CUR ? m->offset + offset
                                           : size + offset;
  m->offset = std::clamp<sf_count_t>(target, 0, size);
  return m->offset;
}

// Near the end it hands over what is left: asked for 50 with 10 remaining it returns 10, and after
// that 0.
sf_count_t MemRead(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t n = std::clamp<sf_count_t>(count, 0, m->bytes.size() - m->offset);
  if (n > 0) std::memcpy(out, m->bytes.data() + m->offset, n);
  m->offset += n;
  return n;
}

// The callback table has a slot for writing; these streams are opened for reading, so it reports
// nothing written.
sf_count_t MemWrite(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t MemTell(void* user) {
  return static_cast<MemoryFile*>(user)->offset;
}
#endif

// Null, with the reason in `why` when given and otherwise in one log line.
std::shared_ptr<AudioClip> Fail(const std::string& what, const std::string& reason,
                                std::string* why) {
  if (why)
    *why = reason;
  else
    Log::Error("audio: cannot decode " + what + ": " + reason);
  return nullptr;
}

#if !ENGINE_AUDIO_WAV_ONLY
// Reads the whole stream, closes it, and answers the clip (or Fail's null).
std::shared_ptr<AudioClip> ReadAll(SNDFILE* file, const SF_INFO& info, const std::string& what,
                                   std::string name, std::string* why) {
  // With no handle to ask, libsndfile gives the error of the failed open for a null argument.
  if (file == nullptr) return Fail(what, sf_strerror(nullptr), why);
  if (info.channels <= 0 || info.samplerate <= 0) {
    sf_close(file);
    return Fail(what, "no channels or no sample rate", why);
  }
  std::vector<int16_t> pcm;
  // libsndfile counts frames here, one sample per channel, so a stereo chunk needs 8192 samples.
  std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames) * info.channels);
  for (;;) {
    sf_count_t frames = sf_readf_short(file, chunk.data(), kChunkFrames);
    if (frames <= 0) break;
    size_t samples = static_cast<size_t>(frames) * info.channels;
    // Checked before the insert, so the PCM never grows past the limit.
    if (pcm.size() + samples > kMaxSamples) {
      sf_close(file);
      return Fail(what, "longer than the clip limit", why);
    }
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + samples);
  }
  // Reading stops in the same way at the end and on an error, so the error is looked up here, and
  // its text copied before the handle is closed.
  int error = sf_error(file);
  std::string reason = error != SF_ERR_NO_ERROR ? sf_strerror(file) : "";
  sf_close(file);
  if (!reason.empty()) return Fail(what, reason, why);
  return std::make_shared<AudioClip>(std::move(name), info.channels, info.samplerate,
                                     std::move(pcm));
}

#else
std::shared_ptr<AudioClip> ReadWavClip(std::span<const uint8_t> bytes, const std::string& what,
                                       std::string name, std::string* why) {
  WavSound sound;
  std::string reason;
  if (!ReadWav(bytes, kMaxSamples, sound, reason)) return Fail(what, reason, why);
  return std::make_shared<AudioClip>(std::move(name), sound.channels, sound.frequency,
                                     std::move(sound.pcm));
}
#endif

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> pcm)
    : Object(std::move(name)),
      channels_(std::max(1, channels)),
      frequency_(std::max(1, frequency)),
      pcm_(std::move(pcm)) {
  // Drops an incomplete last frame: 7 samples in stereo become 6. It divides by the member, which
  // is at least 1, not by the raw argument.
  pcm_.resize(pcm_.size() - pcm_.size() % channels_);
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file,
                                               std::string name) {
#if ENGINE_AUDIO_WAV_ONLY
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail(file.string(), "cannot open the file", nullptr);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto clip = ReadWavClip(bytes, file.string(), std::move(name), nullptr);
#else
  SF_INFO info{};
  SNDFILE* handle = sf_open(file.c_str(), SFM_READ, &info);
  auto clip = ReadAll(handle, info, file.string(), std::move(name), nullptr);
#endif
  // Only clips loaded from a file get a source path; decoded and silent ones keep the default.
  if (clip) clip->sourceFile_ = file;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string name,
                                             std::string* why) {
  // Built before the name is moved into the clip, as the messages need it.
  std::string what = "audio data '" + name + "' (" + std::to_string(bytes.size()) + " bytes)";
  if (bytes.empty()) return Fail(what, "no data", why);
#if ENGINE_AUDIO_WAV_ONLY
  return ReadWavClip(bytes, what, std::move(name), why);
#else
  // A local is enough here, because ReadAll closes the handle before this function returns.
  MemoryFile memory{bytes};
  SF_VIRTUAL_IO io{&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
  SF_INFO info{};
  SNDFILE* handle = sf_open_virtual(&io, SFM_READ, &info, &memory);
  return ReadAll(handle, info, what, std::move(name), why);
#endif
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float seconds, int channels,
                                              int frequency) {
  // Raised to at least 1 first, because the limit below divides by channels.
  channels = std::max(1, channels);
  frequency = std::max(1, frequency);
  // Adding 0.5 rounds to the nearest frame, and negative lengths count as zero. Half a second at
  // 44100 Hz gives 22050 frames, or 44100 samples in stereo.
  auto frames = std::min(static_cast<size_t>(std::max(0.0f, seconds) * frequency + 0.5f),
                         kMaxSamples / channels);
  return std::make_shared<AudioClip>(std::move(name), channels, frequency,
                                     std::vector<int16_t>(frames * channels, 0));
}

float AudioClip::GetLength() const {
  // Divides in double because a float cannot hold every whole number above 16777216, and clips can
  // be longer than that.
  return static_cast<float>(static_cast<double>(GetSamples()) / frequency_);
}

}  // namespace engine
