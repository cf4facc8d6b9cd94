// SoundPool: the phone's pool of low-latency sound streams, over the world's
// audio voices (so the window's mixer plays them like any other voice). Files are
// loaded from the raw-assets folder into file ids; each play starts a stream that
// overlaps the others, up to the pool's stream count. Ids are never 0, so 0 can
// mean "none".
//
// What a phone's pool has and this one has not: stereo panning (a stream sounds
// at the louder of its two volumes; said once in the log).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.h"

namespace engine {

class AudioClip;
class AudioSystem;

class SoundPool : public Subsystem {
 public:
  SubsystemOrder Order() const override { return SubsystemOrder::Sdk; }

  // At most `maxStreams` (at least 1) streams sound at once. The pool takes part in
  // the frame of `runtime` and must not outlive it.
  SoundPool(Runtime& runtime, int maxStreams);
  ~SoundPool() override;
  SoundPool(const SoundPool&) = delete;
  SoundPool& operator=(const SoundPool&) = delete;

  int MaxStreams() const { return maxStreams_; }

  // Loads `path` (relative to the raw-assets folder) and answers its file id. An
  // empty path, a missing, undecodable or refused file (one log line) still gets an
  // id; playing it sounds nothing.
  int Load(std::string_view path);
  // Forgets a file id; its streams play on to their end. False for an unknown id.
  bool Unload(int fileId);
  // The decoded clip of a file id; null when it has none.
  std::shared_ptr<const AudioClip> ClipOf(int fileId) const;

  // Starts a stream of `fileId`. Volumes 0..1; a negative `rightVolume` takes the
  // left one. `loop`: 0 plays once, n > 0 plays n + 1 times, -1 until stopped. `rate`
  // 0.5..2 is the playback speed. With every stream busy, the lowest-priority one
  // (the oldest among equals) makes room, unless all are above `priority`. Answers
  // the stream id, or 0 when nothing sounds (unknown or empty file, no room).
  int Play(int fileId, float leftVolume, float rightVolume, int priority, int loop, float rate);
  // The calls on a stream that ended or never existed do nothing.
  void Stop(int streamId);
  void SetVolume(int streamId, float leftVolume, float rightVolume);
  // The volume a stream sounds at; -1 once it has ended.
  float StreamVolume(int streamId);
  // Streams that still sound.
  int ActiveStreams();

  void EndFrame(Runtime&) override;

 private:
  struct File {
    int id = 0;
    std::shared_ptr<const AudioClip> clip;
  };
  struct Stream {
    int id = 0;
    uint32_t voice = 0;
    int priority = 0;
    int repeats = 0;  // plays after the first; -1 for ever
    float rate = 1;
    double played = 0;  // seconds of the clip played, repeats counted
    double lastTime = 0;
    double length = 0;
  };

  AudioSystem& Audio();
  float Volume(float left, float right);
  Stream* Find(int streamId);
  // Drops streams whose voice has ended.
  void Prune();

  Runtime& runtime_;
  int maxStreams_;
  std::vector<File> files_;
  std::vector<Stream> streams_;
  int nextFileId_ = 1;
  int nextStreamId_ = 1;
  bool panningSaid_ = false;
};

}  // namespace engine
