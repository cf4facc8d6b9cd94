// SoundManager: the kit's sound service. One manager in the first scene holds the
// sound table, plays short sounds (one-shots) through the sound pool and looping
// sounds (loops) through audio sources, and keeps the user's volumes and mute
// switches in stored settings. Every operation is static and acts on the registered
// instance; without one it does nothing (the volume and mute properties still read
// and write their stored values).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_type.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace engine {
class Runtime;
class SoundPool;
}  // namespace engine

namespace kit {

// One row of the sound table.
struct AudioClipInfo {
  std::string Name;
  // Relative to the raw-assets folder, with its extension; empty: the row has no sound.
  std::string Path;
  engine::AudioType Type = engine::AudioType::Unknown;

  void Fields(engine::FieldVisitor& visit);
};

struct AudioSourceSet {
  // Kept for the scene's sake: one-shots play through the sound pool.
  engine::Ref<engine::AudioSource> OneShot;
  // Element 0 is the scene's loop source and the template of further ones.
  std::vector<engine::Ref<engine::AudioSource>> LoopList;
};

class SoundManager : public engine::Component {
 public:
  bool disabled = false;
  engine::Ref<engine::AudioSource> oneShotAudioSource;
  engine::Ref<engine::AudioSource> loopAudioSource;
  std::vector<AudioClipInfo> clipInfos;
  int buttonClipIndex = -1;

  void Fields(engine::FieldVisitor& visit) override;

  // The registered manager, or null.
  static SoundManager* Instance();

  // Stored properties: the read form answers the stored value (or 0.5 / false), the
  // write form stores as the settings table says.
  static float VolumeOneShot();
  static void VolumeOneShot(float value);
  static float VolumeLoop();
  static void VolumeLoop(float value);
  static float PreVolumeOneShot();
  static void PreVolumeOneShot(float value);
  static float PreVolumeLoop();
  static void PreVolumeLoop(float value);
  static bool MuteOneShot();
  // Muting again while already muted changes nothing, so the saved volume survives.
  static void MuteOneShot(bool value);
  static bool MuteLoop();
  static void MuteLoop(bool value);

  // Null for a name the table does not hold, and until the row's clip has arrived.
  static engine::Ref<engine::AudioClip> GetClip(std::string_view name);
  static void RestoreSoundState();
  // Applied volumes are clamped to 0..1 (NaN counts as 0.5); nothing is stored.
  static void SetVolumeOneShot(float volumeScale);
  static void SetVolumeLoop(float volumeScale);
  static void Stop();
  static void StopLoop();
  static void StopOneShot();
  // An unknown name or an index outside the table plays nothing (one log line).
  static void PlayOneShot(int clipIndex, float volumeScale);
  static void PlayOneShot(std::string_view clipName, float volumeScale);
  static void PlayLoop(int clipIndex, float time);
  static void PlayLoop(std::string_view clipName, float time);
  // Delays in real seconds; a second call before the first fires replaces it.
  static void DelayPlayOneShot(float delayTime, std::string clipName, float volumeScale);
  static void PlayLoop(float delayTime, float loopTime, std::string clipName);
  static void PlayButtonSound();

  // The sources while a manager is registered, else null.
  static const AudioSourceSet* Sources();
  // The stream of the last one-shot; 0 = none yet.
  static int OneShotSoundId();
  // The pool of the registered manager once its table is loading, else null.
  static engine::SoundPool* Pool();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;

 private:
  engine::Routine LoadAudioClips();
  // Drops the tables, the pool and the sources.
  static void Reset();

  static engine::Ref<SoundManager> instance;
  static std::vector<std::shared_ptr<engine::AudioClip>> clips;
  static std::map<std::string, int, std::less<>> clipNameIndexPairs;
  static std::vector<int> fileIDs;
  static int oneShotSoundId;
  static std::unique_ptr<AudioSourceSet> audioSourceSet;
  static engine::TaskHandle stopLoopRoutine;
  static engine::TaskHandle delayPlayOneShotTask;
  static engine::TaskHandle delayPlayLoopTask;
  static std::unique_ptr<engine::SoundPool> pool;
};

}  // namespace kit
