#include "platform/video/video_player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/ui/raw_image.h"
#include "platform/video/backend_loader.h"

namespace engine {
namespace {

static_assert(sizeof(Color32) == 4, "frames are converted into packed RGBA bytes");

// Decoded frames are held as RGBA: a bound on their size bounds the memory a file can ask for.
constexpr int kMaxSide = 4096;
// After a long frame the clip skips ahead instead of decoding every frame it missed.
constexpr int kMaxFramesPerUpdate = 8;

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

  std::unique_ptr<video_backend::Decoder> decoder;
  double period = 1.0 / 30;  // one frame: the last frame's time before a loop starts over
  bool haveNext = false;     // the decoder holds the next frame, shown once playback reaches it
  double nextTime = 0;
  double shownTime = 0;
  double lastTime = 0;  // the latest frame time of this pass through the file
  int passFrames = 0;
  double position = 0;  // playback time within the pass

  void CloseFile() {
    decoder.reset();
    haveNext = false;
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
    if (std::string why = CheckLocalFile(source); !why.empty()) {
      Fail(why);
      return false;
    }
    std::string why;
    const video_backend::Backend* backend = video_detail::VideoBackend(why);
    if (backend == nullptr) {
      Fail(why);
      return false;
    }
    opened = StampOf(source);
    decoder.reset(backend->makeDecoder());
    if (!decoder->Open(source, kMaxSide, why)) {
      Fail(why);
      return false;
    }
    period = decoder->FramePeriod();
    return true;
  }

  // 1: the next frame waits in the decoder at `time`; 0: the end of the file; -1: failed.
  int DecodeNext(double& time) {
    std::string why;
    int r = decoder->DecodeNext(time, why);
    if (r < 0) {
      Fail(why);
      return -1;
    }
    if (r > 0) {
      ++decoded;
      ++passFrames;
      lastTime = time;
    }
    return r;
  }

  bool Show() {
    int w = decoder->CurrentWidth(), h = decoder->CurrentHeight();
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
      Fail("a picture of " + std::to_string(w) + "x" + std::to_string(h));
      return false;
    }
    if (!texture) {
      texture = Texture2D::Create(w, h);
      texture->SetName(std::filesystem::path(source).filename().string());
    }
    // The texture's rows run bottom-up: fill from its top row backwards. A size change
    // within the stream is scaled to the first frame's size.
    int width = texture->GetWidth(), height = texture->GetHeight();
    auto* top =
        reinterpret_cast<uint8_t*>(texture->PixelData() + static_cast<size_t>(height - 1) * width);
    std::string why;
    if (!decoder->ConvertCurrent(top, -4 * width, width, height, why)) {
      Fail(why);
      return false;
    }
    texture->Apply();
    return true;
  }

  bool Rewind() {
    std::string why;
    if (!decoder->Rewind(why)) {
      Fail(why);
      return false;
    }
    haveNext = false;
    passFrames = 0;
    lastTime = 0;
    position = 0;
    return true;
  }

  // Decodes and shows the first frame (of the file just opened, or after a rewind).
  bool ShowFirst(const char* noPicture) {
    double time = 0;
    int r = DecodeNext(time);
    if (r < 0) return false;
    if (r == 0) {
      Fail(noPicture);
      return false;
    }
    decoder->TakeNext();
    if (!Show()) return false;
    shownTime = position = time;
    return true;
  }

  // Opens the file and shows its first frame.
  void Prepare() {
    if (Open() && ShowFirst("the file holds no picture")) prepared = true;
  }

  // Shows the first frame again, ready to play from the start.
  void ShowFirstFrame() {
    if (Rewind()) ShowFirst("the file holds no picture after rewinding");
  }

  void Advance(double dt) {
    position += dt * speed;
    bool fresh = false;
    int shown = 0;
    for (int guard = 0; guard < 4 * kMaxFramesPerUpdate && shown < kMaxFramesPerUpdate; ++guard) {
      if (!haveNext) {
        int r = DecodeNext(nextTime);
        if (r < 0) return;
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
      decoder->TakeNext();
      haveNext = false;
      shownTime = nextTime;
      fresh = true;
      ++shown;
    }
    if (shown >= kMaxFramesPerUpdate && haveNext && nextTime < position) position = nextTime;
    if (fresh) Show();
  }
};

VideoPlayer::VideoPlayer() : impl_(std::make_unique<Impl>()) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetSource(std::string path) {
  Impl& m = *impl_;
  // The same file again plays on, unless it changed since it was opened.
  if (path == m.source && !path.empty() && !m.failed &&
      (m.decoder == nullptr || StampOf(path) == m.opened))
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
