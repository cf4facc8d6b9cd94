// The browser's side of the video module: the page has no FFmpeg, so no clip plays or
// records there; a house ad then shows its game's name and button without the clip.
#include <mutex>

#include "platform/core/log.h"
#include "platform/video/backend_loader.h"

namespace engine::video_detail {

const video_backend::Backend* VideoBackend(std::string& why) {
  static std::once_flag once;
  why = "video is not available in the browser build";
  std::call_once(once, [&why] { Log::Warning("video: " + why); });
  return nullptr;
}

}  // namespace engine::video_detail
