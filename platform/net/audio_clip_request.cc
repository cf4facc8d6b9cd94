/*
 * Decodes the received bytes into a clip named after the URL, and compares the encoding found with
 * the one requested.
 */
#include "platform/net/audio_clip_request.h"

#include "platform/core/log.h"

namespace engine {
namespace {

// The file name without folders and extension: "Sounds/Click.wav" → "Click".
std::string ClipName(const std::string& url) {
  size_t start = url.find_last_of("/\\");
  start = start == std::string::npos ? 0 : start + 1;
  size_t dot = url.rfind('.');
  // A dot in a folder name is no extension: in "v1.2/Click" the dot is at 2 and the name starts at
  // 5, so "Click" stays whole.
  if (dot == std::string::npos || dot < start) dot = url.size();
  return url.substr(start, dot - start);
}

}  // namespace

std::string AudioClipRequest::Receive(std::span<const uint8_t> bytes) {
  std::string why;
  clip_ = AudioClip::Decode(bytes, ClipName(Url()), &why);
  // The returned text is the reason for failure; empty means success.
  if (!clip_) return "cannot decode the audio data: " + why;
  AudioType found = DetectAudioType(bytes);
  if (type_ != AudioType::Unknown && found != AudioType::Unknown && found != type_)
    Log::Warning(std::string("web: '") + Url() + "' holds " + AudioTypeName(found) + " data, not " +
                 AudioTypeName(type_) + " as requested; it is decoded as what it is");
  return {};
}

}  // namespace engine
