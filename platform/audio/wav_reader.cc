/*
 * Turns the bytes of a RIFF WAVE file into 16-bit interleaved samples. ReadWav walks the chunks in
 * file order, remembers the format chunk and converts the first data chunk after it through
 * Sample, which brings each accepted width to 16 bits. `out` is written only on success.
 */
#include "platform/audio/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// One sample as 16 bits, scaled as libsndfile reads it.
int16_t Sample(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    // Clamping comes first, so an overdriven 1.5 becomes 32767 and does not wrap around.
    return static_cast<int16_t>(std::lrint(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
  }
  switch (bits) {
    case 8:
      // Eight-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      return static_cast<int16_t>((p[0] - 128) << 8);
    case 16:
      return static_cast<int16_t>(U16(p));
    case 24:
      return static_cast<int16_t>(U16(p + 1));
    default:
      return static_cast<int16_t>(U16(p + 2));
  }
}

}  // namespace

bool ReadWav(std::span<const uint8_t> bytes, size_t maxSamples, WavSound& out, std::string& why) {
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    why = "not a RIFF WAVE file";
    return false;
  }
  int channels = 0, frequency = 0, bits = 0;
  uint16_t format = 0;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= size;) {
    const uint32_t length = U32(data + at + 4);
    const uint8_t* body = data + at + 8;
    // A chunk that claims more than the file holds is cut to what is there, so a truncated file
    // still yields sound.
    const size_t available = std::min<size_t>(length, size - at - 8);
    if (std::memcmp(data + at, "fmt ", 4) == 0) {
      if (available < 16) {
        why = "short format chunk";
        return false;
      }
      format = U16(body);
      channels = U16(body + 2);
      frequency = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      // The extensible format keeps its real code at offset 24. A chunk too short for that stays
      // 0xFFFE and is refused at the data chunk.
      if (format == kExtensible && available >= 26) format = U16(body + 24);
      haveFormat = true;
    } else if (std::memcmp(data + at, "data", 4) == 0) {
      if (!haveFormat) {
        why = "sound data before its format";
        return false;
      }
      const bool isFloat = format == kFloat;
      if ((format != kPcm && !isFloat) || (isFloat && bits != 32) ||
          (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        why = "unsupported sample format " + std::to_string(format) + " of " +
              std::to_string(bits) + " bits";
        return false;
      }
      if (channels <= 0 || frequency <= 0) {
        why = "no channels or no sample rate";
        return false;
      }
      const size_t step = static_cast<size_t>(bits / 8);
      // Whole frames only: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes are left
      // out.
      const size_t frames = available / (step * channels);
      if (frames * channels > maxSamples) {
        why = "longer than the clip limit";
        return false;
      }
      out.channels = channels;
      out.frequency = frequency;
      out.pcm.resize(frames * channels);
      for (size_t i = 0; i < out.pcm.size(); ++i)
        out.pcm[i] = Sample(body + i * step, bits, isFloat);
      return true;
    }
    // Chunks are padded to an even size, so a length of 5 moves on by 14 bytes.
    at += 8 + static_cast<size_t>(length) + (length & 1);
  }
  why = haveFormat ? "no sound data" : "no format chunk";
  return false;
}

}  // namespace engine
