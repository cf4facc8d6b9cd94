// Sound: the static facade game code plays its sounds through, by clip or by
// resource path ("Sounds/Death"), on the application root's CSound.
#pragma once

#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"

namespace sniper {

class Sound {
 public:
  // Nothing without a clip, or before the application root and its CSound exist.
  static void ON(engine::Ref<engine::AudioClip> clip, float volume = 1, float delay = 0);
  // The clip at a resource path; an empty path or a missing clip plays nothing.
  static void ON(std::string_view path, float volume = 1, float delay = 0);
};

}  // namespace sniper
