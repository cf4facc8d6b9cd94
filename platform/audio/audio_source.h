// AudioSource: a component that plays clips through the world's AudioSystem,
// one main voice (Play/Pause/Stop) plus any number of overlapping one-shots;
// and AudioListener, the (data-only) ear of the scene. All sound is 2D.
#pragma once

#include <cstdint>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  void Fields(FieldVisitor& visit) override;

  Ref<AudioClip> GetClip() const { return clip_; }
  // A different clip stops the main voice; one-shots play on.
  void SetClip(Ref<AudioClip> clip);
  float GetVolume() const;
  // Clamped to 0..1; voices already sounding follow at once.
  void SetVolume(float volume);
  float GetPitch() const { return pitch_; }
  void SetPitch(float pitch);
  bool GetLoop() const { return loop_; }
  // Turning the loop off lets the main voice run on to the end of the clip.
  void SetLoop(bool loop);
  // Plays the clip each time the source becomes enabled.
  bool GetPlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
  bool GetMute() const { return mute_; }
  // Muted voices keep running, silently.
  void SetMute(bool mute);

  // A paused source resumes where it was; otherwise the clip starts from 0 (a
  // playing one restarts). Without a clip nothing sounds. A source that is not
  // active and enabled refuses, with one log line.
  void Play();
  // Pauses the main voice and the one-shots.
  void Pause();
  void UnPause();
  // Ends the main voice and every one-shot.
  void Stop();
  // Plays `clip` once over whatever already sounds, at volume × `volumeScale`.
  void PlayOneShot(Ref<AudioClip> clip, float volumeScale = 1);

  // The main voice sounds: true until the clip's real end for a non-looping
  // play; false while paused or stopped. One-shots do not count.
  bool IsPlaying() const;
  bool IsPaused() const;
  // Playback position of the main voice in seconds (0 when stopped).
  float GetTime() const;
  // Moves the main voice; on a stopped source it sets where the next Play starts.
  void SetTime(float seconds);
  // One-shots of this source still sounding.
  int OneShotCount() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioSystem* System() const;
  bool CanPlay(const char* what) const;
  uint32_t MainVoice() const;

  Ref<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = true;
  bool mute_ = false;

  mutable uint32_t mainVoice_ = 0;
  bool paused_ = false;
  float pendingStart_ = 0;
};

class AudioListener : public Component {};

}  // namespace engine
