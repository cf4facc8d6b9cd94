// Audio file encodings, as content names them on a sound row (an audio-clip
// request's expected encoding), and the encoding read from a file's first bytes.
#pragma once

#include <cstdint>
#include <span>

#include "platform/core/fields.h"

namespace engine {

enum class AudioType { Unknown = 0, Wav = 1, Aiff = 2, Mpeg = 3, OggVorbis = 4, Flac = 5 };

template <>
struct EnumNames<AudioType> {
  static constexpr EnumValueName values[] = {{0, "UNKNOWN"}, {1, "WAV"},       {2, "AIFF"},
                                             {3, "MPEG"},    {4, "OGGVORBIS"}, {5, "FLAC"}};
};

const char* AudioTypeName(AudioType type);

// Unknown when the bytes start like none of the encodings above.
AudioType DetectAudioType(std::span<const uint8_t> bytes);

}  // namespace engine
