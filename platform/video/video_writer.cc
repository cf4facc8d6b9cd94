/*
 * Writes frames to a video file through an encoder obtained from the video backend. Open checks
 * the settings and starts the encoder, WriteFrame hands it one picture at a time, and Close
 * finishes the file. A held encoder is what makes the writer open, so a failure at any step drops
 * it and leaves a message that stays until the next Open.
 */
#include "platform/video/video_writer.h"

#include "platform/video/backend_loader.h"

namespace engine {

static_assert(sizeof(Color32) == 4, "frames are handed on as packed RGBA bytes");

struct VideoWriter::Impl {
  std::unique_ptr<video_backend::Encoder> encoder;
  int width = 0;
  int height = 0;
  int written = 0;
  std::string file;
  std::string error;

  // Returns false so callers can end with it directly. The message quotes `file`, so Open sets
  // that before its first check.
  bool Fail(const std::string& text) {
    error = "video: cannot write '" + file + "': " + text;
    encoder.reset();
    return false;
  }
};

VideoWriter::VideoWriter() : impl_(std::make_unique<Impl>()) {}
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const std::filesystem::path& file, int width, int height,
                       int framesPerSecond, Codec codec) {
  if (IsOpen()) Close();
  Impl& m = *impl_;
  m.file = file.string();
  m.error.clear();
  m.written = 0;
  if (width < 2 || height < 2 || width > 8192 || height > 8192 || width % 2 != 0 || height % 2 != 0)
    return m.Fail("the size " + std::to_string(width) + "x" + std::to_string(height) +
                  " is not two even numbers from 2 to 8192");
  if (framesPerSecond < 1 || framesPerSecond > 120)
    return m.Fail("the frame rate " + std::to_string(framesPerSecond) + " is outside 1 to 120");
  std::string why;
  const video_backend::Backend* backend = video_detail::VideoBackend(why);
  if (backend == nullptr) return m.Fail(why);
  m.encoder.reset(backend->makeEncoder());
  if (!m.encoder->Open(m.file, width, height, framesPerSecond, codec == Codec::Mjpeg, why))
    return m.Fail(why);
  // Kept only once the encoder has accepted them; WriteFrame measures each frame against this
  // size.
  m.width = width;
  m.height = height;
  return true;
}

// For 4x2 pixels, `top` points at pixel 4 and the stride is -16 bytes, so the second row read
// starts at pixel 0.
bool VideoWriter::WriteFrame(const std::vector<Color32>& pixels) {
  Impl& m = *impl_;
  if (!IsOpen()) {
    // An earlier failure is the likelier cause, so its message is kept.
    if (m.error.empty()) m.error = "video: WriteFrame on a writer that is not open";
    return false;
  }
  if (pixels.size() != static_cast<size_t>(m.width) * m.height)
    return m.Fail("a frame of " + std::to_string(pixels.size()) + " pixels is not " +
                  std::to_string(m.width) + "x" + std::to_string(m.height));
  // Bottom-up rows: start at the top row and step backwards.
  const auto* top =
      reinterpret_cast<const uint8_t*>(pixels.data() + static_cast<size_t>(m.height - 1) * m.width);
  std::string why;
  if (!m.encoder->Write(top, -4 * m.width, why)) return m.Fail(why);
  ++m.written;
  return true;
}

bool VideoWriter::Close() {
  Impl& m = *impl_;
  // Closing again repeats the outcome: still false after a failed write, true after a clean
  // finish.
  if (!IsOpen()) return m.error.empty();
  std::string why;
  if (!m.encoder->Close(why)) return m.Fail(why);
  m.encoder.reset();
  return true;
}

bool VideoWriter::IsOpen() const {
  return impl_->encoder != nullptr;
}

int VideoWriter::FramesWritten() const {
  return impl_->written;
}

const std::string& VideoWriter::ErrorText() const {
  return impl_->error;
}

}  // namespace engine
