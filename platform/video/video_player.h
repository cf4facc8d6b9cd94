// VideoPlayer: plays a local video file into a texture that a RawImage on the same
// entity shows (when there is one). Decoding is done with FFmpeg's libraries on the
// main thread, a frame at a time as playback time passes; the same happens headless,
// so tests see the frames. FFmpeg opens only local files: its own network and other
// protocols are off, downloads are the HTTP client's job. It reads MP4/QuickTime,
// Matroska/WebM and AVI files (no playlists or lists of other files), pictures up to
// 4096 x 4096, the video stream only.
//
// Setting a source starts preparing; IsPrepared() turns true once the first frame is
// decoded, in the first update after. A file that cannot be opened or decoded reports
// HasError() with an ErrorText() (and one log line) and never turns prepared.
// Playback follows real (unscaled) time times the playback speed, so a paused game
// (time scale 0) does not stop a clip; a long frame skips ahead rather than racing.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/render/texture.h"

namespace engine {

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  // An absolute path of a local file; an empty text stops and clears the player. The
  // same path again changes nothing unless the file changed since it was opened or the
  // last attempt failed (a file downloaded again is opened anew).
  void SetSource(std::string path);
  const std::string& Source() const;

  // Plays from where the clip stands (once prepared); after the end of a clip that does
  // not loop, from its first frame again.
  void Play();
  void Pause();
  // Ends playback and shows the first frame again.
  void Stop();
  // From Play until Pause, Stop, an error or the end of a clip that does not loop.
  bool IsPlaying() const;
  bool IsPrepared() const;
  bool HasError() const;
  const std::string& ErrorText() const;

  // 1 is normal speed; 0 holds the current frame; below 0 counts as 0.
  float PlaybackSpeed() const;
  void SetPlaybackSpeed(float speed);
  bool IsLooping() const;
  void SetLooping(bool loop);

  // The frame shown now; null until prepared.
  Texture2D* GetTexture() const;
  // Frames decoded since the source was set.
  int DecodedFrameCount() const;
  // Where in the clip the shown frame lies, in seconds from its first frame.
  double GetTime() const;
  // Whether the player starts playing each time it becomes enabled.
  bool GetPlayOnAwake() const;
  void SetPlayOnAwake(bool on);

  void Fields(FieldVisitor& visit) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
