#include "platform/video/video_writer.h"

#include "platform/video/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace engine {

using video_detail::FfmpegError;

static_assert(sizeof(Color32) == 4, "frames are converted from packed RGBA bytes");

struct VideoWriter::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  bool headerWritten = false;
  int width = 0;
  int height = 0;
  int written = 0;
  std::string file;
  std::string error;

  ~Impl() { Free(); }

  void Free() {
    if (format != nullptr && (format->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&format->pb);
    avformat_free_context(format);
    format = nullptr;
    stream = nullptr;
    avcodec_free_context(&codec);
    sws_freeContext(sws);
    sws = nullptr;
    av_frame_free(&frame);
    av_packet_free(&packet);
    headerWritten = false;
  }

  bool Fail(std::string text) {
    error = "video: cannot write '" + file + "': " + std::move(text);
    Free();
    return false;
  }

  // Hands every packet the encoder has ready to the file.
  bool Drain() {
    for (;;) {
      int r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return Fail("the encoder failed: " + FfmpegError(r));
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      r = av_interleaved_write_frame(format, packet);
      if (r < 0) return Fail("writing a frame failed: " + FfmpegError(r));
    }
  }
};

VideoWriter::VideoWriter() : impl_(std::make_unique<Impl>()) {}
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const std::filesystem::path& file, int width, int height,
                       int framesPerSecond, Codec codecKind) {
  if (IsOpen()) Close();
  Impl& m = *impl_;
  m.file = file.string();
  m.error.clear();
  m.written = 0;
  video_detail::RouteFfmpegLog();
  if (width < 2 || height < 2 || width > 8192 || height > 8192 || width % 2 != 0 || height % 2 != 0)
    return m.Fail("the size " + std::to_string(width) + "x" + std::to_string(height) +
                  " is not two even numbers from 2 to 8192");
  if (framesPerSecond < 1 || framesPerSecond > 120)
    return m.Fail("the frame rate " + std::to_string(framesPerSecond) + " is outside 1 to 120");
  int r = avformat_alloc_output_context2(&m.format, nullptr, nullptr, m.file.c_str());
  if (r < 0 || m.format == nullptr)
    return m.Fail("no container is known for its extension (" + FfmpegError(r) + ")");
  bool mjpeg = codecKind == Codec::Mjpeg;
  const AVCodec* encoder = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
  if (encoder == nullptr) return m.Fail("this FFmpeg has no encoder for the codec");
  m.stream = avformat_new_stream(m.format, nullptr);
  m.codec = avcodec_alloc_context3(encoder);
  m.frame = av_frame_alloc();
  m.packet = av_packet_alloc();
  if (m.stream == nullptr || m.codec == nullptr || m.frame == nullptr || m.packet == nullptr)
    return m.Fail("out of memory");
  m.width = width;
  m.height = height;
  m.codec->width = width;
  m.codec->height = height;
  m.codec->time_base = AVRational{1, framesPerSecond};
  m.codec->framerate = AVRational{framesPerSecond, 1};
  m.codec->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
  m.codec->color_range = mjpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  m.codec->gop_size = 12;
  m.codec->max_b_frames = 0;
  // A fixed fine quantiser: flat colours come back within a few steps.
  m.codec->flags |= AV_CODEC_FLAG_QSCALE;
  m.codec->global_quality = FF_QP2LAMBDA * 2;
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  r = avcodec_open2(m.codec, encoder, nullptr);
  if (r < 0) return m.Fail("the encoder does not open: " + FfmpegError(r));
  r = avcodec_parameters_from_context(m.stream->codecpar, m.codec);
  if (r < 0) return m.Fail(FfmpegError(r));
  m.stream->time_base = m.codec->time_base;
  m.stream->avg_frame_rate = m.codec->framerate;

  if ((m.format->oformat->flags & AVFMT_NOFILE) == 0) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", video_detail::kProtocolWhitelist, 0);
    std::string url = "file:" + m.file;
    r = avio_open2(&m.format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (r < 0) return m.Fail(FfmpegError(r));
  }
  r = avformat_write_header(m.format, nullptr);
  if (r < 0) return m.Fail("the container header fails: " + FfmpegError(r));
  m.headerWritten = true;

  // The JPEG formats are the plain YUV layout at full range.
  m.frame->format = m.codec->pix_fmt;
  m.frame->width = width;
  m.frame->height = height;
  r = av_frame_get_buffer(m.frame, 0);
  if (r < 0) return m.Fail(FfmpegError(r));
  m.sws = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                         SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (m.sws == nullptr) return m.Fail("no colour conversion to YUV");
  const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
  sws_setColorspaceDetails(m.sws, coefficients, 1, coefficients, mjpeg ? 1 : 0, 0, 1 << 16,
                           1 << 16);
  return true;
}

bool VideoWriter::WriteFrame(const std::vector<Color32>& pixels) {
  Impl& m = *impl_;
  if (!IsOpen()) {
    if (m.error.empty()) m.error = "video: WriteFrame on a writer that is not open";
    return false;
  }
  if (pixels.size() != static_cast<size_t>(m.width) * m.height)
    return m.Fail("a frame of " + std::to_string(pixels.size()) + " pixels is not " +
                  std::to_string(m.width) + "x" + std::to_string(m.height));
  int r = av_frame_make_writable(m.frame);
  if (r < 0) return m.Fail(FfmpegError(r));
  // Bottom-up rows: start at the top row and step backwards.
  const uint8_t* top =
      reinterpret_cast<const uint8_t*>(pixels.data() + static_cast<size_t>(m.height - 1) * m.width);
  const uint8_t* source[1] = {top};
  const int stride[1] = {-4 * m.width};
  sws_scale(m.sws, source, stride, 0, m.height, m.frame->data, m.frame->linesize);
  m.frame->pts = m.written;
  r = avcodec_send_frame(m.codec, m.frame);
  if (r < 0) return m.Fail("the encoder refuses a frame: " + FfmpegError(r));
  ++m.written;
  return m.Drain();
}

bool VideoWriter::Close() {
  Impl& m = *impl_;
  if (!IsOpen()) return m.error.empty();
  int r = avcodec_send_frame(m.codec, nullptr);
  if (r < 0) return m.Fail("flushing the encoder fails: " + FfmpegError(r));
  if (!m.Drain()) return false;
  r = av_write_trailer(m.format);
  if (r < 0) return m.Fail("the container trailer fails: " + FfmpegError(r));
  m.Free();
  return true;
}

bool VideoWriter::IsOpen() const {
  return impl_->headerWritten;
}

int VideoWriter::FramesWritten() const {
  return impl_->written;
}

const std::string& VideoWriter::ErrorText() const {
  return impl_->error;
}

}  // namespace engine
