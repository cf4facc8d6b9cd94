// A reader of RIFF WAVE files (integer PCM of 8 to 32 bits, 32-bit float) into 16-bit
// interleaved samples: the clip decoder where libsndfile is not built (the browser).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct WavSound {
  int channels = 0;
  int frequency = 0;
  std::vector<int16_t> pcm;
};

// False with the reason in `why` when the bytes are not a WAVE file it reads, or when
// the sound holds more than `maxSamples` samples.
bool ReadWav(std::span<const uint8_t> bytes, size_t maxSamples, WavSound& out, std::string& why);

}  // namespace engine
