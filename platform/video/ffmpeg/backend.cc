/*
 * Decodes and encodes video through FFmpeg behind the Decoder and Encoder interfaces, reached by
 * the table that LongshotVideoBackend returns. A decoder keeps two frames: DecodeNext fills the
 * look-ahead one, TakeNext makes it current, and ConvertCurrent turns the current one into RGBA.
 * An encoder runs Open, then Write for each picture, then Close, with Drain moving finished
 * packets into the container. FFmpeg's log lines are joined, thinned of repeats and sent to the
 * engine's hook, through state shared by the whole module.
 */
#include "platform/video/ffmpeg/backend.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace engine::video_backend {
namespace {

// ---- FFmpeg's log, into the engine's.

std::atomic<LogHook> logHook{nullptr};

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

// FFmpeg may call this from whichever thread logs, so fragments are joined under the mutex. If
// line A arrives three times and then B, A is passed on once, two repeats are counted, and B goes
// out with "repeated 2 times" added. `last` is stored before that suffix is added, so another B
// still compares equal.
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
  LogHook hook = logHook.load();
  if (hook != nullptr && !line.empty()) hook(0, ("video: ffmpeg: " + line).c_str());
}

// The hook is stored before the callback is installed, so the first line already finds it. Later
// calls only replace the hook.
void SetLog(LogHook hook) {
  logHook.store(hook);
  static std::once_flag once;
  std::call_once(once, [] {
    // Warnings and worse only, and never printed by FFmpeg itself.
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(&OnFfmpegLog);
  });
}

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The only protocol FFmpeg may open.
constexpr const char* kProtocolWhitelist = "file";
// The containers a promoted clip comes in. The demuxers that read further files named
// inside the file (playlists, concat lists, image sequences) are not among them.
constexpr const char* kFormatWhitelist = "mov,mp4,matroska,webm,avi";
// A stream whose packets never give a picture is broken, however long the file.
constexpr int kMaxPacketsWithoutPicture = 512;

bool IsFullRangeFormat(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

AVPixelFormat PlainFormat(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
      return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
      return AV_PIX_FMT_YUV411P;
    default:
      return format;
  }
}

// ---- Decoding.

class FfmpegDecoder final : public Decoder {
 public:
  ~FfmpegDecoder() override {
    sws_freeContext(sws_);
    av_frame_free(&current_);
    av_frame_free(&next_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  // Call it once per decoder, since it frees nothing from an earlier open. On failure it leaves
  // what it has built to the destructor, whose FFmpeg free functions accept the pointers that are
  // still null.
  bool Open(const std::string& path, int maxSide, std::string& why) override {
    maxSide_ = maxSide;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kProtocolWhitelist, 0);
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    // The prefix keeps FFmpeg from reading a protocol out of the path itself.
    std::string url = "file:" + path;
    int r = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0) {
      why = "not a video file FFmpeg can open (" + ErrorText(r) + ")";
      return false;
    }
    // The decoders that look at the streams refuse pictures beyond the bound too.
    const int64_t maxPixels = int64_t{maxSide} * maxSide;
    std::vector<AVDictionary*> probe(format_->nb_streams, nullptr);
    for (AVDictionary*& o : probe) av_dict_set_int(&o, "max_pixels", maxPixels, 0);
    r = avformat_find_stream_info(format_, probe.data());
    for (AVDictionary*& o : probe) av_dict_free(&o);
    if (r < 0) {
      why = "its streams cannot be read (" + ErrorText(r) + ")";
      return false;
    }
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ < 0 || decoder == nullptr) {
      why = stream_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video stream"
                                                 : "no video stream";
      return false;
    }
    AVStream* video = format_->streams[stream_];
    for (unsigned i = 0; i < format_->nb_streams; ++i)
      if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
    const AVCodecParameters* par = video->codecpar;
    // The pixel bound alone lets long thin pictures through: with a `maxSide` of 4096, 8192x2048
    // has exactly the 16777216 pixels allowed. Each side is therefore compared too.
    if (par->width > maxSide || par->height > maxSide) {
      why = "the picture of " + std::to_string(par->width) + "x" + std::to_string(par->height) +
            " is larger than " + std::to_string(maxSide) + "x" + std::to_string(maxSide);
      return false;
    }
    codec_ = avcodec_alloc_context3(decoder);
    packet_ = av_packet_alloc();
    current_ = av_frame_alloc();
    next_ = av_frame_alloc();
    if (codec_ == nullptr || packet_ == nullptr || current_ == nullptr || next_ == nullptr) {
      why = "out of memory";
      return false;
    }
    r = avcodec_parameters_to_context(codec_, par);
    if (r >= 0) {
      // Decoding stays on the calling (main) thread.
      codec_->thread_count = 1;
      codec_->max_pixels = maxPixels;
      r = avcodec_open2(codec_, decoder, nullptr);
    }
    if (r < 0) {
      why = "its decoder does not open (" + ErrorText(r) + ")";
      return false;
    }
    timeBase_ = video->time_base;
    AVRational rate = av_guess_frame_rate(format_, video, nullptr);
    // A rate of 30000/1001 gives about 0.0334 s. The clamp keeps odd rates between 1 ms and 1 s,
    // and an unknown rate leaves the default of 1/30 s.
    if (rate.num > 0 && rate.den > 0) period_ = std::clamp(av_q2d(av_inv_q(rate)), 1e-3, 1.0);
    return true;
  }

  double FramePeriod() const override { return period_; }

  // Asks the decoder for a picture first and reads another packet only when it answers EAGAIN,
  // because one packet may yield no picture or several. The result of sending is not checked, so a
  // packet the decoder rejects is passed over and reading goes on.
  int DecodeNext(double& time, std::string& why) override {
    for (;;) {
      int r = avcodec_receive_frame(codec_, next_);
      if (r == 0) {
        packetsWithoutPicture_ = 0;
        time = FrameTime(next_);
        return 1;
      }
      if (r == AVERROR_EOF) return 0;
      if (r != AVERROR(EAGAIN)) {
        why = "decoding fails (" + ErrorText(r) + ")";
        return -1;
      }
      if (inputDone_) return 0;
      // Counts reads from the file, whatever stream the packet belongs to, and starts again at
      // each picture: 512 reads in a row may give nothing, the next attempt fails.
      if (++packetsWithoutPicture_ > kMaxPacketsWithoutPicture) {
        why = "no picture in " + std::to_string(kMaxPacketsWithoutPicture) + " packets";
        return -1;
      }
      r = av_read_frame(format_, packet_);
      if (r < 0) {
        // The end, or a damaged tail: what decoded so far still plays.
        inputDone_ = true;
        // The null packet starts draining: the loop goes on to collect the pictures the decoder
        // still holds until it reports AVERROR_EOF.
        avcodec_send_packet(codec_, nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
      av_packet_unref(packet_);
    }
  }

  // Swapping pointers avoids copying pixels. If no decoded frame is waiting, the current frame
  // ends up empty and its width reads 0.
  void TakeNext() override {
    std::swap(current_, next_);
    av_frame_unref(next_);
  }

  int CurrentWidth() const override { return current_ != nullptr ? current_->width : 0; }
  int CurrentHeight() const override { return current_ != nullptr ? current_->height : 0; }

  // Needs a successful Open. Before the first TakeNext the current frame has no size and is
  // refused. The size is checked again because it may change within the stream.
  bool ConvertCurrent(uint8_t* topRow, int stride, int width, int height,
                      std::string& why) override {
    const AVFrame* frame = current_;
    if (frame->width <= 0 || frame->height <= 0 || frame->width > maxSide_ ||
        frame->height > maxSide_) {
      why = "a picture of " + std::to_string(frame->width) + "x" + std::to_string(frame->height);
      return false;
    }
    auto format = static_cast<AVPixelFormat>(frame->format);
    // Must be worked out before PlainFormat replaces the format, which drops the range a YUVJ
    // format implies.
    bool full = frame->color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(format);
    // The JPEG formats are the plain ones at full range, said through the colour details.
    format = PlainFormat(format);
    // A size change within the stream is scaled to the size asked for.
    sws_ = sws_getCachedContext(sws_, frame->width, frame->height, format, width, height,
                                AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (sws_ == nullptr) {
      const char* name = av_get_pix_fmt_name(format);
      why = std::string("no conversion from ") + (name != nullptr ? name : "?") + " to RGBA";
      return false;
    }
    // sws_getCachedContext builds a new context when a size or format changes, and that one starts
    // with default colour details. The colour space and range are not among its arguments, so a
    // change in them has to be noticed here as well.
    if (format != swsFormat_ || frame->width != swsWidth_ || frame->height != swsHeight_ ||
        width != swsOutWidth_ || height != swsOutHeight_ || frame->colorspace != swsSpace_ ||
        full != swsFull_) {
      const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
      if (desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0) {
        int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame->colorspace;
        // The output is full range, so black and white become 0 and 255. Each 1 << 16 is 1.0 in
        // 16.16 fixed point: contrast and saturation stay as they are.
        sws_setColorspaceDetails(sws_, sws_getCoefficients(space), full ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
      }
      swsFormat_ = format;
      swsWidth_ = frame->width;
      swsHeight_ = frame->height;
      swsOutWidth_ = width;
      swsOutHeight_ = height;
      swsSpace_ = frame->colorspace;
      swsFull_ = full;
    }
    uint8_t* planes[4] = {topRow, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    return true;
  }

  // Seeks to a key frame at or before the start, then flushes the decoder, which drops its held
  // pictures and ends draining so that it accepts packets again. The current frame stays usable
  // until the next TakeNext, and `firstPts_` is kept so that each pass has the same time origin.
  bool Rewind(std::string& why) override {
    int64_t start = format_->streams[stream_]->start_time;
    if (start == AV_NOPTS_VALUE) start = 0;
    int r = av_seek_frame(format_, stream_, start, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
      why = "it cannot be rewound (" + ErrorText(r) + ")";
      return false;
    }
    avcodec_flush_buffers(codec_);
    av_frame_unref(next_);
    inputDone_ = false;
    packetsWithoutPicture_ = 0;
    passFrames_ = 0;
    lastTime_ = 0;
    return true;
  }

 private:
  // Seconds from the file's first frame; times never run backwards within a pass.
  double FrameTime(const AVFrame* frame) {
    int64_t pts = frame->best_effort_timestamp;
    double t;
    if (pts == AV_NOPTS_VALUE) {
      t = passFrames_ == 0 ? 0 : lastTime_ + period_;
    } else {
      if (firstPts_ == AV_NOPTS_VALUE) firstPts_ = pts;
      // With a time base of 1/90000 and a first stamp of 3000, stamp 6003 gives 3003/90000, about
      // 0.0334 s.
      t = static_cast<double>(pts - firstPts_) * av_q2d(timeBase_);
    }
    // After a frame at 0.10 s, one stamped 0.07 s is also reported at 0.10 s.
    if (passFrames_ > 0) t = std::max(t, lastTime_);
    if (!std::isfinite(t) || t < 0) t = 0;
    lastTime_ = t;
    ++passFrames_;
    return t;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwsContext* sws_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* current_ = nullptr;
  AVFrame* next_ = nullptr;
  int stream_ = -1;
  int maxSide_ = 0;
  AVRational timeBase_{1, 1};
  double period_ = 1.0 / 30;  // for frames without a time
  int64_t firstPts_ = AV_NOPTS_VALUE;
  bool inputDone_ = false;
  int packetsWithoutPicture_ = 0;
  int passFrames_ = 0;
  double lastTime_ = 0;
  // The conversion the colour tables were set for.
  int swsFormat_ = -1, swsWidth_ = 0, swsHeight_ = 0, swsOutWidth_ = 0, swsOutHeight_ = 0;
  int swsSpace_ = -1;
  bool swsFull_ = false;
};

// ---- Encoding.

class FfmpegEncoder final : public Encoder {
 public:
  ~FfmpegEncoder() override { Free(); }

  // The steps depend on each other: the encoder must be open before its parameters are copied to
  // the stream, the file before the header is written, and the frame's format and size set before
  // its buffer is allocated. Free at the start lets the object be opened again.
  bool Open(const std::string& path, int width, int height, int framesPerSecond, bool mjpeg,
            std::string& why) override {
    Free();
    int r = avformat_alloc_output_context2(&format_, nullptr, nullptr, path.c_str());
    if (r < 0 || format_ == nullptr)
      return Fail(why, "no container is known for its extension (" + ErrorText(r) + ")");
    const AVCodec* encoder = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (encoder == nullptr) return Fail(why, "this FFmpeg has no encoder for the codec");
    stream_ = avformat_new_stream(format_, nullptr);
    codec_ = avcodec_alloc_context3(encoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (stream_ == nullptr || codec_ == nullptr || frame_ == nullptr || packet_ == nullptr)
      return Fail(why, "out of memory");
    width_ = width;
    height_ = height;
    codec_->width = width;
    codec_->height = height;
    // Time is counted in frames: at 25 per second, frame 50 has pts 50 and shows at 2 s.
    codec_->time_base = AVRational{1, framesPerSecond};
    codec_->framerate = AVRational{framesPerSecond, 1};
    codec_->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    codec_->color_range = mjpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    codec_->gop_size = 12;
    codec_->max_b_frames = 0;
    // A fixed fine quantiser: flat colours come back within a few steps.
    codec_->flags |= AV_CODEC_FLAG_QSCALE;
    codec_->global_quality = FF_QP2LAMBDA * 2;
    // Has to be set before avcodec_open2, because the encoder prepares its headers while it opens.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = avcodec_open2(codec_, encoder, nullptr);
    if (r < 0) return Fail(why, "the encoder does not open: " + ErrorText(r));
    r = avcodec_parameters_from_context(stream_->codecpar, codec_);
    if (r < 0) return Fail(why, ErrorText(r));
    // Only a request: avformat_write_header may choose another time base, which is why Drain
    // rescales.
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    if ((format_->oformat->flags & AVFMT_NOFILE) == 0) {
      AVDictionary* options = nullptr;
      av_dict_set(&options, "protocol_whitelist", kProtocolWhitelist, 0);
      std::string url = "file:" + path;
      r = avio_open2(&format_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
      av_dict_free(&options);
      if (r < 0) return Fail(why, ErrorText(r));
    }
    r = avformat_write_header(format_, nullptr);
    if (r < 0) return Fail(why, "the container header fails: " + ErrorText(r));
    frame_->format = codec_->pix_fmt;
    frame_->width = width;
    frame_->height = height;
    r = av_frame_get_buffer(frame_, 0);
    if (r < 0) return Fail(why, ErrorText(r));
    // The JPEG formats are the plain YUV layout at full range.
    sws_ = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                          SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (sws_ == nullptr) return Fail(why, "no colour conversion to YUV");
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(sws_, coefficients, 1, coefficients, mjpeg ? 1 : 0, 0, 1 << 16,
                             1 << 16);
    return true;
  }

  // The encoder may still hold the last frame's buffer, so av_frame_make_writable supplies a new
  // one when needed. After a failure everything is freed, and Open must succeed again before
  // another Write.
  bool Write(const uint8_t* topRow, int stride, std::string& why) override {
    int r = av_frame_make_writable(frame_);
    if (r < 0) return Fail(why, ErrorText(r));
    const uint8_t* source[1] = {topRow};
    const int strides[1] = {stride};
    sws_scale(sws_, source, strides, 0, height_, frame_->data, frame_->linesize);
    frame_->pts = written_++;
    r = avcodec_send_frame(codec_, frame_);
    if (r < 0) return Fail(why, "the encoder refuses a frame: " + ErrorText(r));
    return Drain(why);
  }

  // The null frame makes the encoder give up what it holds; Drain writes that out, and the trailer
  // goes last. Destroying an encoder without Close leaves a file without a trailer.
  bool Close(std::string& why) override {
    int r = avcodec_send_frame(codec_, nullptr);
    if (r < 0) return Fail(why, "flushing the encoder fails: " + ErrorText(r));
    if (!Drain(why)) return false;
    r = av_write_trailer(format_);
    if (r < 0) return Fail(why, "the container trailer fails: " + ErrorText(r));
    Free();
    return true;
  }

 private:
  // The file is closed first because its handle lives in `format_`. Freeing the context also frees
  // the stream, so `stream_` is only cleared.
  void Free() {
    if (format_ != nullptr && (format_->oformat->flags & AVFMT_NOFILE) == 0)
      avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
    stream_ = nullptr;
    avcodec_free_context(&codec_);
    sws_freeContext(sws_);
    sws_ = nullptr;
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    written_ = 0;
  }

  // Releases everything at once, so the encoder is back to its unopened state; a partly written
  // file stays on disk.
  bool Fail(std::string& why, std::string text) {
    why = std::move(text);
    Free();
    return false;
  }

  // Hands every packet the encoder has ready to the file.
  bool Drain(std::string& why) {
    for (;;) {
      int r = avcodec_receive_packet(codec_, packet_);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return Fail(why, "the encoder failed: " + ErrorText(r));
      // From 1/25 to 1/12800, for example, pts 3 becomes 3 * 512 = 1536.
      av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      // Takes over the packet's data and leaves the packet blank, so no unref is needed before the
      // next receive.
      r = av_interleaved_write_frame(format_, packet_);
      if (r < 0) return Fail(why, "writing a frame failed: " + ErrorText(r));
    }
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  SwsContext* sws_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int width_ = 0, height_ = 0;
  int64_t written_ = 0;
};

// The caller owns the result and deletes it through the virtual destructor.
Decoder* MakeDecoder() {
  return new FfmpegDecoder();
}
Encoder* MakeEncoder() {
  return new FfmpegEncoder();
}

const Backend kBackend{kVersion, &SetLog, &MakeDecoder, &MakeEncoder};

}  // namespace
}  // namespace engine::video_backend

// extern "C" keeps the name unmangled for dlsym, and default visibility exports it. The table is a
// constant, so the pointer stays valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const engine::video_backend::Backend*
LongshotVideoBackend() {
  return &engine::video_backend::kBackend;
}
