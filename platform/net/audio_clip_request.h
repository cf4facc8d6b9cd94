// AudioClipRequest: a web request whose bytes are decoded into an audio clip of
// the encoding the caller expects. Data of another encoding still decodes, with one
// log line saying what it really is; data that does not decode fails the request.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_type.h"
#include "platform/net/web_request.h"

namespace engine {

class AudioClipRequest : public WebRequest {
 public:
  AudioClipRequest(std::string url, AudioType type) : WebRequest(std::move(url)), type_(type) {}

  AudioType Type() const { return type_; }
  // Null until the request has succeeded, and after Dispose.
  std::shared_ptr<AudioClip> Clip() const { return clip_; }

 protected:
  std::string Receive(std::span<const uint8_t> bytes) override;
  void Release() override { clip_.reset(); }

 private:
  AudioType type_;
  std::shared_ptr<AudioClip> clip_;
};

}  // namespace engine
