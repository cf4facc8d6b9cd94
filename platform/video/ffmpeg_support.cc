/*
 * Sends FFmpeg's own log lines to the engine's log and turns FFmpeg error codes into text.
 * RouteFfmpegLog installs the callback once; OnFfmpegLog then joins fragments into lines under a
 * mutex and holds back repeats.
 */
#include "platform/video/ffmpeg_support.h"

#include <cstdarg>
#include <mutex>

#include "platform/core/log.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace engine::video_detail {
namespace {

struct LogState {
  std::mutex mutex;
  std::string pending;  // FFmpeg may write one line in several calls
  std::string last;
  int repeats = 0;
};

LogState& State() {
  static LogState state;
  return state;
}

// When a line comes three times and then a different one, the first is logged once and the second
// carries a count of 2.
void OnFfmpegLog(void* avcl, int level, const char* fmt, va_list args) {
  if (level > av_log_get_level()) return;
  char buffer[1024];
  int printPrefix = 1;
  av_log_format_line2(avcl, level, fmt, args, buffer, sizeof buffer, &printPrefix);
  LogState& s = State();
  std::string line;
  {
    std::lock_guard lock(s.mutex);
    s.pending += buffer;
    if (s.pending.empty() || s.pending.back() != '\n') return;
    s.pending.pop_back();
    line.swap(s.pending);
    // A damaged stream repeats the same complaint for every packet.
    if (line == s.last) {
      ++s.repeats;
      return;
    }
    s.last = line;
    if (s.repeats > 0)
      line += " (the line before repeated " + std::to_string(s.repeats) + " times)";
    s.repeats = 0;
  }
  // Written after the lock is released, so a slow log does not hold up other threads' fragments.
  if (!line.empty()) Log::Info("video: ffmpeg: " + line);
}

}  // namespace

void RouteFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(&OnFfmpegLog);
  });
}

std::string FfmpegError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace engine::video_detail
