// The FFmpeg module (platform/video/ffmpeg/backend.h), loaded once, the first time a
// clip is opened or written. Private to platform/video.
#pragma once

#include <string>

#include "platform/video/ffmpeg/backend.h"

namespace engine::video_detail {

// Null, with `why`, when the module cannot be loaded (one log line says so, once).
const video_backend::Backend* VideoBackend(std::string& why);

}  // namespace engine::video_detail
