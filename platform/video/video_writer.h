// VideoWriter: encodes RGBA frames (rows bottom-up, as a Texture2D holds them) into a
// video file: MPEG-4 Part 2 in the container the file's extension names (".mp4",
// ".mkv", ".avi"), or Motion JPEG. Recording a clip of the game, or making one in a test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace engine {

class VideoWriter {
 public:
  enum class Codec { Mpeg4, Mjpeg };

  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Even sizes from 2 to 8192 and 1 to 120 frames a second. False, with ErrorText(), when
  // the file cannot be made. A writer that is still open is closed first.
  bool Open(const std::filesystem::path& file, int width, int height, int framesPerSecond,
            Codec codec = Codec::Mpeg4);
  // One frame of exactly width x height pixels.
  bool WriteFrame(const std::vector<Color32>& pixels);
  // Flushes the encoder and finishes the file; a file never closed is left unplayable.
  bool Close();

  bool IsOpen() const;
  int FramesWritten() const;
  const std::string& ErrorText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
