// What the video player and writer share about FFmpeg: its log routed into the
// engine's, and its error codes as text. Private to platform/video.
#pragma once

#include <string>

namespace engine::video_detail {

// Once per process: FFmpeg's messages go to the engine log as info lines (never to the
// terminal by FFmpeg itself), warnings and worse only.
void RouteFfmpegLog();

std::string FfmpegError(int code);

// The only protocol FFmpeg may open, for the player and the writer alike.
inline constexpr const char* kProtocolWhitelist = "file";

}  // namespace engine::video_detail
