#include "platform/video/video_player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/ui/raw_image.h"
#include "platform/video/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace engine {
namespace {

using video_detail::FfmpegError;

static_assert(sizeof(Color32) == 4, "frames are converted into packed RGBA bytes");

// Decoded frames are held as RGBA: a bound on their size bounds the memory a file can ask for.
constexpr int kMaxSide = 4096;
// A stream whose packets never give a picture is broken, however long the file.
constexpr int kMaxPacketsWithoutPicture = 512;
// After a long frame the clip skips ahead instead of decoding every frame it missed.
constexpr int kMaxFramesPerUpdate = 8;
// The containers a promoted clip comes in. The demuxers that read further files named
// inside the file (playlists, concat lists, image sequences) are not among them.
constexpr const char* kFormatWhitelist = "mov,mp4,matroska,webm,avi";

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

// Empty when `path` may be opened, else why not.
std::string CheckLocalFile(const std::string& path) {
  std::filesystem::path file(path);
  if (!file.is_absolute()) return "not an absolute path of a local file";
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return "no such file";
  if (!std::filesystem::is_regular_file(status)) return "not a regular file";
  return "";
}

// What tells one version of a file from the next (a cached clip downloaded again).
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  std::error_code ec;
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(path, ec);
  stamp.written = std::filesystem::last_write_time(path, ec);
  return stamp;
}

}  // namespace

struct VideoPlayer::Impl {
  // Editor-set.
  std::string source;
  bool playOnAwake = true;
  bool looping = false;
  float speed = 1;

  bool playing = false;
  bool prepared = false;
  bool ended = false;
  bool failed = false;
  std::string errorText;
  int decoded = 0;
  std::shared_ptr<Texture2D> texture;
  FileStamp opened;  // the file as it was when opened

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* current = nullptr;  // the frame shown
  AVFrame* next = nullptr;     // decoded ahead, shown once playback reaches its time
  int stream = -1;
  AVRational timeBase{1, 1};
  double period = 1.0 / 30;  // one frame, for frames without a time and the loop's end
  int64_t firstPts = AV_NOPTS_VALUE;
  bool inputDone = false;
  int packetsWithoutPicture = 0;
  bool haveNext = false;
  double nextTime = 0;
  double shownTime = 0;
  double lastTime = 0;  // the latest frame time of this pass through the file
  int passFrames = 0;
  double position = 0;  // playback time within the pass
  // The conversion the colour tables were set for.
  int swsFormat = -1, swsWidth = 0, swsHeight = 0, swsSpace = -1;
  bool swsFull = false;

  ~Impl() { CloseFile(); }

  void CloseFile() {
    sws_freeContext(sws);
    sws = nullptr;
    swsFormat = -1;
    av_frame_free(&current);
    av_frame_free(&next);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    stream = -1;
    firstPts = AV_NOPTS_VALUE;
    inputDone = false;
    haveNext = false;
    packetsWithoutPicture = 0;
    passFrames = 0;
    lastTime = shownTime = nextTime = position = 0;
  }

  // Back to no clip; the texture goes, and with it what a raw image showed of it.
  void Reset() {
    CloseFile();
    texture.reset();
    prepared = false;
    ended = false;
    failed = false;
    errorText.clear();
    decoded = 0;
  }

  void Fail(const std::string& reason) {
    CloseFile();
    texture.reset();
    prepared = false;
    playing = false;
    failed = true;
    errorText = "video: cannot play '" + source + "': " + reason;
    Log::Warning(errorText);
  }

  bool Open() {
    video_detail::RouteFfmpegLog();
    if (std::string why = CheckLocalFile(source); !why.empty()) {
      Fail(why);
      return false;
    }
    opened = StampOf(source);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", video_detail::kProtocolWhitelist, 0);
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    // The prefix keeps FFmpeg from reading a protocol out of the path itself.
    std::string url = "file:" + source;
    int r = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0) {
      Fail("not a video file FFmpeg can open (" + FfmpegError(r) + ")");
      return false;
    }
    // The decoders that look at the streams refuse pictures beyond the bound, as ours does.
    std::vector<AVDictionary*> probeOptions(format->nb_streams, nullptr);
    for (AVDictionary*& o : probeOptions)
      av_dict_set_int(&o, "max_pixels", int64_t{kMaxSide} * kMaxSide, 0);
    r = avformat_find_stream_info(format, probeOptions.data());
    for (AVDictionary*& o : probeOptions) av_dict_free(&o);
    if (r < 0) {
      Fail("its streams cannot be read (" + FfmpegError(r) + ")");
      return false;
    }
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) {
      Fail(stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video stream"
                                               : "no video stream");
      return false;
    }
    AVStream* video = format->streams[stream];
    for (unsigned i = 0; i < format->nb_streams; ++i)
      if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
    const AVCodecParameters* par = video->codecpar;
    if (par->width > kMaxSide || par->height > kMaxSide) {
      Fail("the picture of " + std::to_string(par->width) + "x" + std::to_string(par->height) +
           " is larger than " + std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide));
      return false;
    }
    codec = avcodec_alloc_context3(decoder);
    packet = av_packet_alloc();
    current = av_frame_alloc();
    next = av_frame_alloc();
    if (codec == nullptr || packet == nullptr || current == nullptr || next == nullptr) {
      Fail("out of memory");
      return false;
    }
    r = avcodec_parameters_to_context(codec, par);
    if (r >= 0) {
      // Decoding stays on the calling (main) thread.
      codec->thread_count = 1;
      codec->max_pixels = int64_t{kMaxSide} * kMaxSide;
      r = avcodec_open2(codec, decoder, nullptr);
    }
    if (r < 0) {
      Fail("its decoder does not open (" + FfmpegError(r) + ")");
      return false;
    }
    timeBase = video->time_base;
    AVRational rate = av_guess_frame_rate(format, video, nullptr);
    if (rate.num > 0 && rate.den > 0) period = std::clamp(av_q2d(av_inv_q(rate)), 1e-3, 1.0);
    return true;
  }

  // 1: a frame in `into` at `time`; 0: the end of the file; -1: failure with `why`.
  int ReadFrame(AVFrame* into, double& time, std::string& why) {
    for (;;) {
      int r = avcodec_receive_frame(codec, into);
      if (r == 0) {
        packetsWithoutPicture = 0;
        ++decoded;
        time = FrameTime(into);
        ++passFrames;
        return 1;
      }
      if (r == AVERROR_EOF) return 0;
      if (r != AVERROR(EAGAIN)) {
        why = "decoding fails (" + FfmpegError(r) + ")";
        return -1;
      }
      if (inputDone) return 0;
      if (++packetsWithoutPicture > kMaxPacketsWithoutPicture) {
        why = "no picture in " + std::to_string(kMaxPacketsWithoutPicture) + " packets";
        return -1;
      }
      r = av_read_frame(format, packet);
      if (r < 0) {
        // The end, or a damaged tail: what decoded so far still plays.
        inputDone = true;
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
  }

  // Seconds from the file's first frame; times never run backwards within a pass.
  double FrameTime(const AVFrame* frame) {
    int64_t pts = frame->best_effort_timestamp;
    double t;
    if (pts == AV_NOPTS_VALUE) {
      t = passFrames == 0 ? 0 : lastTime + period;
    } else {
      if (firstPts == AV_NOPTS_VALUE) firstPts = pts;
      t = static_cast<double>(pts - firstPts) * av_q2d(timeBase);
    }
    if (passFrames > 0) t = std::max(t, lastTime);
    if (!std::isfinite(t) || t < 0) t = 0;
    lastTime = t;
    return t;
  }

  bool Show(const AVFrame* frame) {
    auto format = static_cast<AVPixelFormat>(frame->format);
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide ||
        frame->height > kMaxSide) {
      Fail("a picture of " + std::to_string(frame->width) + "x" + std::to_string(frame->height));
      return false;
    }
    if (!texture) {
      texture = Texture2D::Create(frame->width, frame->height);
      texture->SetName(std::filesystem::path(source).filename().string());
    }
    bool full = frame->color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(format);
    // The JPEG formats are the plain ones at full range, said through the colour details.
    format = PlainFormat(format);
    // A size change within the stream is scaled to the first frame's size.
    int width = texture->GetWidth(), height = texture->GetHeight();
    sws = sws_getCachedContext(sws, frame->width, frame->height, format, width, height,
                               AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (sws == nullptr) {
      const char* name = av_get_pix_fmt_name(format);
      Fail(std::string("no conversion from ") + (name != nullptr ? name : "?") + " to RGBA");
      return false;
    }
    if (format != swsFormat || frame->width != swsWidth || frame->height != swsHeight ||
        frame->colorspace != swsSpace || full != swsFull) {
      const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
      if (desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0) {
        int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame->colorspace;
        sws_setColorspaceDetails(sws, sws_getCoefficients(space), full ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
      }
      swsFormat = format;
      swsWidth = frame->width;
      swsHeight = frame->height;
      swsSpace = frame->colorspace;
      swsFull = full;
    }
    // The texture's rows run bottom-up: write from its top row backwards.
    uint8_t* top =
        reinterpret_cast<uint8_t*>(texture->PixelData() + static_cast<size_t>(height - 1) * width);
    uint8_t* planes[4] = {top, nullptr, nullptr, nullptr};
    int strides[4] = {-4 * width, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    texture->Apply();
    return true;
  }

  bool Rewind() {
    int64_t start = format->streams[stream]->start_time;
    if (start == AV_NOPTS_VALUE) start = 0;
    int r = av_seek_frame(format, stream, start, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
      Fail("it cannot be rewound (" + FfmpegError(r) + ")");
      return false;
    }
    avcodec_flush_buffers(codec);
    av_frame_unref(next);
    inputDone = false;
    haveNext = false;
    packetsWithoutPicture = 0;
    passFrames = 0;
    lastTime = 0;
    position = 0;
    return true;
  }

  // Opens the file and shows its first frame.
  void Prepare() {
    if (!Open()) return;
    double time = 0;
    std::string why;
    int r = ReadFrame(current, time, why);
    if (r <= 0) {
      Fail(r < 0 ? why : "the file holds no picture");
      return;
    }
    if (!Show(current)) return;
    shownTime = time;
    position = time;
    prepared = true;
  }

  // Shows the first frame again, ready to play from the start.
  void ShowFirstFrame() {
    if (!Rewind()) return;
    double time = 0;
    std::string why;
    int r = ReadFrame(current, time, why);
    if (r <= 0) {
      Fail(r < 0 ? why : "the file holds no picture after rewinding");
      return;
    }
    if (Show(current)) shownTime = position = time;
  }

  void Advance(double dt) {
    position += dt * speed;
    bool fresh = false;
    int shown = 0;
    for (int guard = 0; guard < 4 * kMaxFramesPerUpdate && shown < kMaxFramesPerUpdate; ++guard) {
      if (!haveNext) {
        std::string why;
        int r = ReadFrame(next, nextTime, why);
        if (r < 0) {
          Fail(why);
          return;
        }
        if (r == 0) {
          if (!looping || passFrames == 0) {
            ended = true;
            playing = false;
            break;
          }
          // The next pass starts once the last frame has had its time.
          double length = lastTime + period;
          double over = position - length;
          if (over > length) over = std::fmod(over, length);
          if (!Rewind()) return;
          position = over;
          continue;
        }
        haveNext = true;
      }
      if (nextTime > position) break;
      std::swap(current, next);
      av_frame_unref(next);
      haveNext = false;
      shownTime = nextTime;
      fresh = true;
      ++shown;
    }
    if (shown >= kMaxFramesPerUpdate && haveNext && nextTime < position) position = nextTime;
    if (fresh) Show(current);
  }
};

VideoPlayer::VideoPlayer() : impl_(std::make_unique<Impl>()) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetSource(std::string path) {
  Impl& m = *impl_;
  // The same file again plays on, unless it changed since it was opened.
  if (path == m.source && !path.empty() && !m.failed &&
      (m.format == nullptr || StampOf(path) == m.opened))
    return;
  m.Reset();
  m.source = std::move(path);
  if (m.source.empty()) {
    m.playing = false;
    return;
  }
  if (std::string why = CheckLocalFile(m.source); !why.empty()) m.Fail(why);
}

const std::string& VideoPlayer::Source() const {
  return impl_->source;
}

void VideoPlayer::Play() {
  Impl& m = *impl_;
  if (m.failed) return;
  m.playing = true;
  if (m.ended && m.prepared) {
    m.ended = false;
    m.ShowFirstFrame();
  }
}

void VideoPlayer::Pause() {
  impl_->playing = false;
}

void VideoPlayer::Stop() {
  Impl& m = *impl_;
  m.playing = false;
  m.ended = false;
  if (m.prepared) m.ShowFirstFrame();
}

bool VideoPlayer::IsPlaying() const {
  return impl_->playing;
}
bool VideoPlayer::IsPrepared() const {
  return impl_->prepared;
}
bool VideoPlayer::HasError() const {
  return impl_->failed;
}
const std::string& VideoPlayer::ErrorText() const {
  return impl_->errorText;
}

float VideoPlayer::PlaybackSpeed() const {
  return impl_->speed;
}
void VideoPlayer::SetPlaybackSpeed(float speed) {
  // Clips play forwards only.
  impl_->speed = std::isfinite(speed) && speed > 0 ? speed : 0.0f;
}
bool VideoPlayer::IsLooping() const {
  return impl_->looping;
}
void VideoPlayer::SetLooping(bool loop) {
  impl_->looping = loop;
}
bool VideoPlayer::GetPlayOnAwake() const {
  return impl_->playOnAwake;
}
void VideoPlayer::SetPlayOnAwake(bool on) {
  impl_->playOnAwake = on;
}

Texture2D* VideoPlayer::GetTexture() const {
  return impl_->prepared ? impl_->texture.get() : nullptr;
}
int VideoPlayer::DecodedFrameCount() const {
  return impl_->decoded;
}
double VideoPlayer::GetTime() const {
  return impl_->shownTime;
}

void VideoPlayer::Fields(FieldVisitor& visit) {
  Impl& m = *impl_;
  visit("source", m.source);
  visit("playOnAwake", m.playOnAwake);
  visit("looping", m.looping);
  visit("playbackSpeed", m.speed);
}

void VideoPlayer::OnCreate() {
  Impl& m = *impl_;
  SetPlaybackSpeed(m.speed);
  // A source from content is checked like one set in code.
  std::string source;
  source.swap(m.source);
  SetSource(std::move(source));
}

void VideoPlayer::OnEnable() {
  if (impl_->playOnAwake && !impl_->source.empty()) Play();
}

void VideoPlayer::OnUpdate() {
  Impl& m = *impl_;
  if (m.source.empty() || m.failed) return;
  if (!m.prepared) {
    m.Prepare();
    if (m.prepared)
      if (auto* image = GetEntity().GetComponent<RawImage>()) image->SetTexture(m.texture.get());
    return;
  }
  if (m.playing) m.Advance(GetRuntime().GetTime().unscaledDeltaTime);
}

void VideoPlayer::OnDestroy() {
  impl_->Reset();
  impl_->playing = false;
}

}  // namespace engine
