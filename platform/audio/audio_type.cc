/*
 * Recognises an audio encoding by comparing a file's first bytes with known signatures, and maps
 * encodings to their names. Tests run in order and the first match wins.
 */
#include "platform/audio/audio_type.h"

#include <cstring>

namespace engine {
namespace {

bool StartsWith(std::span<const uint8_t> bytes, size_t at, const char* magic) {
  const size_t n = std::strlen(magic);
  // The size check comes first, so short input gives false instead of reading past the end.
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

}  // namespace

const char* AudioTypeName(AudioType type) {
  for (const auto& v : EnumNames<AudioType>::values)
    if (v.value == static_cast<int>(type)) return v.name;
  return "UNKNOWN";
}

AudioType DetectAudioType(std::span<const uint8_t> bytes) {
  // RIFF is a general container, so the form name at byte 8, after the size field, must match too.
  if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) return AudioType::Wav;
  if (StartsWith(bytes, 0, "FORM") &&
      (StartsWith(bytes, 8, "AIFF") || StartsWith(bytes, 8, "AIFC")))
    return AudioType::Aiff;
  if (StartsWith(bytes, 0, "OggS")) return AudioType::OggVorbis;
  if (StartsWith(bytes, 0, "fLaC")) return AudioType::Flac;
  // An ID3 tag, or the 11-bit frame sync of a bare MPEG audio stream.
  if (StartsWith(bytes, 0, "ID3")) return AudioType::Mpeg;
  // The mask keeps the top three bits, so FF FB passes because FB & E0 is E0.
  if (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) return AudioType::Mpeg;
  return AudioType::Unknown;
}

}  // namespace engine
