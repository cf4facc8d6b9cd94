// Audio clips: decoded sound assets (16-bit PCM, interleaved) with their facts,
// loaded from WAV, OGG Vorbis or MP3 files or bytes. A backend plays the PCM.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class AudioClip : public Object {
 public:
  // `pcm` holds frames * channels interleaved samples.
  AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> pcm);

  // Null, after one log line naming the file and the decoder's reason, when the
  // file is missing or does not decode.
  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, std::string name);
  // The same for an encoded file held in memory (a web download, a packaged asset);
  // with `why` the reason goes there instead of the log.
  static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name,
                                           std::string* why = nullptr);
  // `seconds` of silence, for sources that must hold some clip.
  static std::shared_ptr<AudioClip> Silence(std::string name, float seconds, int channels = 1,
                                            int frequency = 44100);

  // Seconds of sound at normal pitch.
  float GetLength() const;
  // Sample frames per second.
  int GetFrequency() const { return frequency_; }
  int GetChannels() const { return channels_; }
  // Sample frames (one sample per channel each).
  int64_t GetSamples() const { return channels_ > 0 ? pcm_.size() / channels_ : 0; }
  const std::vector<int16_t>& GetPcm() const { return pcm_; }
  // The file it was decoded from, empty for clips made in memory.
  const std::filesystem::path& GetSourceFile() const { return sourceFile_; }

 private:
  int channels_;
  int frequency_;
  std::vector<int16_t> pcm_;
  std::filesystem::path sourceFile_;
};

}  // namespace engine
