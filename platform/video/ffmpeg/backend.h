// The FFmpeg side of the video player and writer, built as a module of its own
// (libengine_video_ffmpeg.so) that the engine loads the first time a clip is opened or
// written: FFmpeg's libraries pull in a hundred more (codecs, VA-API, X11 clients), which
// a program that plays no video, the headless game among them, then never loads.
// Plain C++ and FFmpeg only: the module links no engine code, its log lines go through
// the hook the engine gives it.
#pragma once

#include <cstdint>
#include <string>

namespace engine::video_backend {

// Grows whenever the classes below change, so an old module is refused.
inline constexpr int kVersion = 1;

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Opens `path` (the file protocol and the listed containers only) and its video stream;
  // pictures wider or taller than `maxSide` are refused. False with `why`.
  virtual bool Open(const std::string& path, int maxSide, std::string& why) = 0;
  // The length of one frame, in seconds.
  virtual double FramePeriod() const = 0;
  // 1: the next frame is decoded into the look-ahead slot, at `time` seconds from the first
  // frame (never earlier than the frame before); 0: the end of the file; -1: failure (`why`).
  virtual int DecodeNext(double& time, std::string& why) = 0;
  // The look-ahead frame becomes the current one.
  virtual void TakeNext() = 0;
  virtual int CurrentWidth() const = 0;
  virtual int CurrentHeight() const = 0;
  // The current frame as RGBA at width x height: row r of the picture (from the top) goes
  // to `topRow` + r * `stride` (a negative stride fills an image stored bottom-up).
  virtual bool ConvertCurrent(uint8_t* topRow, int stride, int width, int height,
                              std::string& why) = 0;
  // Back to the first frame; the next DecodeNext gives it.
  virtual bool Rewind(std::string& why) = 0;
};

class Encoder {
 public:
  virtual ~Encoder() = default;
  // Sizes and rate are checked by the caller. The container follows the file's extension.
  virtual bool Open(const std::string& path, int width, int height, int framesPerSecond, bool mjpeg,
                    std::string& why) = 0;
  // One RGBA frame: picture row r (from the top) at `topRow` + r * `stride`.
  virtual bool Write(const uint8_t* topRow, int stride, std::string& why) = 0;
  virtual bool Close(std::string& why) = 0;
};

// Info lines (0) and warnings (1).
using LogHook = void (*)(int level, const char* line);

struct Backend {
  int version;
  void (*setLog)(LogHook hook);
  Decoder* (*makeDecoder)();
  Encoder* (*makeEncoder)();
};

}  // namespace engine::video_backend

// The module's one entry point.
extern "C" const engine::video_backend::Backend* LongshotVideoBackend();
