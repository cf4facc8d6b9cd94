/*
 * Plays the kit's sounds on two paths and keeps their volumes. OnCreate registers the manager and
 * its loop source; OnStart silences the loops and starts LoadAudioClips, which gives each table
 * row one index shared by the name map, the pool's file ids and the fetched clips. One-shots go
 * through the pool by file id, loops through a list of audio sources that grows when all are busy.
 * The volume properties store a value and apply it at once, while SetVolumeOneShot and
 * SetVolumeLoop only apply one.
 */
#include "kit/services/sound_manager.h"

#include <cmath>
#include <functional>
#include <utility>

#include "kit/tasks/task_extensions.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/net/file_requests.h"
#include "platform/scene/raw_assets.h"
#include "platform/sdk/sound_pool.h"

namespace kit {

namespace {

// Serves three cases: a volume never stored, no settings store at hand, and a NaN.
constexpr float kDefaultVolume = 0.5f;
constexpr float kButtonVolumeScale = 0.5f;

// A volume handed to the pool or a source: within 0..1, and a NaN (a damaged
// stored value) as the default.
float Applied(float volume) {
  // Comparisons with NaN are false, so without this test the next line would pass the NaN through.
  if (std::isnan(volume)) return kDefaultVolume;
  return volume < 0 ? 0.0f : volume > 1 ? 1.0f : volume;
}

// The settings of the manager's world, or of the current one before a manager exists.
engine::SettingsStore* Store() {
  if (SoundManager* m = SoundManager::Instance()) return &m->GetRuntime().Settings();
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  return rt ? &rt->Settings() : nullptr;
}

float ReadFloat(const char* key) {
  engine::SettingsStore* s = Store();
  return s ? s->GetFloat(key, kDefaultVolume) : kDefaultVolume;
}

// Without a store the value is dropped silently.
void WriteFloat(const char* key, float value) {
  if (engine::SettingsStore* s = Store()) s->SetFloat(key, value);
}

// Switches are stored as integers: WriteSwitch writes 1 or 0, and any value but 0 reads as on.
bool ReadSwitch(const char* key) {
  engine::SettingsStore* s = Store();
  return s && s->GetInt(key, 0) != 0;
}

void WriteSwitch(const char* key, bool on) {
  if (engine::SettingsStore* s = Store()) s->SetInt(key, on ? 1 : 0);
}

}  // namespace

engine::Ref<SoundManager> SoundManager::instance;
// clips and fileIDs are indexed by table row, and clipNameIndexPairs maps a name to that row, so
// the three must be filled and cleared together.
std::vector<std::shared_ptr<engine::AudioClip>> SoundManager::clips;
std::map<std::string, int, std::less<>> SoundManager::clipNameIndexPairs;
std::vector<int> SoundManager::fileIDs;
int SoundManager::oneShotSoundId = 0;
std::unique_ptr<AudioSourceSet> SoundManager::audioSourceSet;
engine::TaskHandle SoundManager::stopLoopRoutine;
engine::TaskHandle SoundManager::delayPlayOneShotTask;
engine::TaskHandle SoundManager::delayPlayLoopTask;
// Defined here, where the full SoundPool type is known, because the pointer's destructor needs it;
// the header only declares the class.
std::unique_ptr<engine::SoundPool> SoundManager::pool;

void AudioClipInfo::Fields(engine::FieldVisitor& visit) {
  visit("Name", Name);
  visit("Path", Path);
  visit("Type", Type);
}

void SoundManager::Fields(engine::FieldVisitor& visit) {
  visit("disabled", disabled);
  visit("oneShotAudioSource", oneShotAudioSource);
  visit("loopAudioSource", loopAudioSource);
  visit("clipInfos", clipInfos);
  visit("buttonClipIndex", buttonClipIndex);
}

SoundManager* SoundManager::Instance() {
  return instance.Get();
}

const AudioSourceSet* SoundManager::Sources() {
  return Instance() ? audioSourceSet.get() : nullptr;
}

int SoundManager::OneShotSoundId() {
  return oneShotSoundId;
}

// Null until LoadAudioClips has run, and for good when the sound table is empty.
engine::SoundPool* SoundManager::Pool() {
  return Instance() ? pool.get() : nullptr;
}

// --- stored properties -------------------------------------------------------

float SoundManager::VolumeOneShot() {
  return ReadFloat("VolumeOneShot");
}

void SoundManager::VolumeOneShot(float value) {
  // The old volume must be saved before the new one is stored: going from 0.8 to 0.3 leaves 0.8 as
  // the previous volume. The value is stored unclamped; only the applied one is limited to 0..1.
  WriteFloat("PreVolumeOneShot", VolumeOneShot());
  SetVolumeOneShot(value);
  WriteFloat("VolumeOneShot", value);
}

float SoundManager::VolumeLoop() {
  return ReadFloat("VolumeLoop");
}

void SoundManager::VolumeLoop(float value) {
  WriteFloat("PreVolumeLoop", VolumeLoop());
  SetVolumeLoop(value);
  WriteFloat("VolumeLoop", value);
}

float SoundManager::PreVolumeOneShot() {
  return ReadFloat("PreVolumeOneShot");
}

void SoundManager::PreVolumeOneShot(float value) {
  WriteFloat("PreVolumeOneShot", value);
}

float SoundManager::PreVolumeLoop() {
  return ReadFloat("PreVolumeLoop");
}

void SoundManager::PreVolumeLoop(float value) {
  WriteFloat("PreVolumeLoop", value);
}

bool SoundManager::MuteOneShot() {
  return ReadSwitch("MuteOneShot");
}

void SoundManager::MuteOneShot(bool value) {
  // A second mute would save the muted volume 0 over the user's.
  if (value && MuteOneShot()) return;
  // With 0.8 stored, muting saves 0.8 as the previous volume and stores 0. Unmuting reads that 0.8
  // as the argument before the setter saves the 0 over it, so 0.8 comes back.
  VolumeOneShot(value ? 0.0f : PreVolumeOneShot());
  WriteSwitch("MuteOneShot", value);
}

bool SoundManager::MuteLoop() {
  return ReadSwitch("MuteLoop");
}

void SoundManager::MuteLoop(bool value) {
  // As with one-shots, a repeated mute would replace the saved loop volume with 0.
  if (value && MuteLoop()) return;
  VolumeLoop(value ? 0.0f : PreVolumeLoop());
  WriteSwitch("MuteLoop", value);
}

// --- operations --------------------------------------------------------------

engine::Ref<engine::AudioClip> SoundManager::GetClip(std::string_view name) {
  if (!Instance()) return nullptr;
  // The map's transparent comparison lets a string_view be looked up without building a string.
  auto it = clipNameIndexPairs.find(name);
  if (it == clipNameIndexPairs.end() || it->second >= static_cast<int>(clips.size()))
    return nullptr;
  return engine::Ref<engine::AudioClip>(clips[it->second]);
}

// Brings the stored volumes back to the playing sounds, for instance after OnStart has set the
// loops to 0 without touching the settings.
void SoundManager::RestoreSoundState() {
  if (!Instance()) return;
  SetVolumeOneShot(VolumeOneShot());
  SetVolumeLoop(VolumeLoop());
}

void SoundManager::SetVolumeOneShot(float volumeScale) {
  // Id 0 means that no one-shot has played yet. Nothing is lost by returning, since PlayOneShot
  // reads the stored volume itself.
  if (oneShotSoundId == 0 || !Pool()) return;
  pool->SetVolume(oneShotSoundId, Applied(volumeScale), -1);
}

void SoundManager::SetVolumeLoop(float volumeScale) {
  if (!Sources()) return;
  const float volume = Applied(volumeScale);
  for (auto& source : audioSourceSet->LoopList)
    if (source) source->SetVolume(volume);
}

void SoundManager::Stop() {
  if (!Instance()) return;
  StopLoop();
  StopOneShot();
}

void SoundManager::StopLoop() {
  SoundManager* self = Instance();
  if (!self) return;
  // Cancels a delayed loop still waiting, which would otherwise start after the stop.
  TaskExtensions::SafeStopTask(*self, delayPlayLoopTask);
  if (!audioSourceSet) return;
  // Stopped sources stay in the list, where PlayLoop finds them idle and uses them again.
  for (auto& source : audioSourceSet->LoopList) {
    if (!source) continue;
    source->SetLoop(false);
    source->Stop();
  }
}

void SoundManager::StopOneShot() {
  SoundManager* self = Instance();
  if (!self) return;
  // Drops the waiting one-shot as well; the pool is then told to stop the latest stream, the only
  // one whose id is kept.
  TaskExtensions::SafeStopTask(*self, delayPlayOneShotTask);
  if (pool) pool->Stop(oneShotSoundId);
}

void SoundManager::PlayOneShot(int clipIndex, float volumeScale) {
  if (!Instance()) return;
  if (!pool || clipIndex < 0 || clipIndex >= static_cast<int>(fileIDs.size())) {
    engine::Log::Warning("SoundManager: no sound " + std::to_string(clipIndex) + " in the table (" +
                         std::to_string(fileIDs.size()) + " rows)");
    return;
  }
  // With the default 0.5 stored, a scale of 0.5 gives 0.25 and a scale of 3 gives 1.5, cut to 1.
  // The outer call also catches a scale that is NaN.
  const float volume = Applied(Applied(VolumeOneShot()) * volumeScale);
  oneShotSoundId = pool->Play(fileIDs[clipIndex], volume, -1, 1, 0, 1.0f);
}

void SoundManager::PlayOneShot(std::string_view clipName, float volumeScale) {
  if (!Instance()) return;
  auto it = clipNameIndexPairs.find(clipName);
  if (it == clipNameIndexPairs.end()) {
    engine::Log::Warning("SoundManager: no sound named '" + std::string(clipName) + "'");
    return;
  }
  PlayOneShot(it->second, volumeScale);
}

void SoundManager::PlayLoop(int clipIndex, float time) {
  SoundManager* self = Instance();
  if (!self || !audioSourceSet) return;
  // Loops are checked against clips and one-shots against fileIDs, since each path plays from its
  // own table.
  if (clipIndex < 0 || clipIndex >= static_cast<int>(clips.size())) {
    engine::Log::Warning("SoundManager: no loop " + std::to_string(clipIndex) + " in the table (" +
                         std::to_string(clips.size()) + " rows)");
    return;
  }
  auto& list = audioSourceSet->LoopList;
  engine::AudioSource* source = nullptr;
  // The first idle source is reused, so the list grows only when every living source is playing.
  for (auto& s : list) {
    if (s && !s->IsPlaying()) {
      source = s.Get();
      break;
    }
  }
  if (!source) {
    // Element 0 is the model for copies. With it playing and no other source, a copy is made and
    // the list holds two; if it has been destroyed, there is nothing to copy.
    engine::AudioSource* model = list.empty() ? nullptr : list[0].Get();
    if (!model) {
      engine::Log::Warning("SoundManager: no loop source to play loop " +
                           std::to_string(clipIndex) + " on");
      return;
    }
    source = self->GetRuntime().Instantiate(*model, &self->GetTransform());
    if (!source) return;
    list.emplace_back(source);
  }
  // No volume is set here: the source keeps the one it has, which for a reused source is what
  // SetVolumeLoop last applied.
  source->SetClip(engine::Ref<engine::AudioClip>(clips[clipIndex]));
  source->SetLoop(true);
  source->Play();
  // A time of 0 sets no timed stop, so the loop runs until StopLoop is called.
  if (time != 0)
    TaskExtensions::SafeDelayExecute(
        *self, stopLoopRoutine, time, [] { StopLoop(); }, true);
}

void SoundManager::PlayLoop(std::string_view clipName, float time) {
  if (!Instance()) return;
  auto it = clipNameIndexPairs.find(clipName);
  if (it == clipNameIndexPairs.end()) {
    engine::Log::Warning("SoundManager: no loop named '" + std::string(clipName) + "'");
    return;
  }
  PlayLoop(it->second, time);
}

void SoundManager::DelayPlayOneShot(float delayTime, std::string clipName, float volumeScale) {
  SoundManager* self = Instance();
  if (!self) return;
  // The closure owns the name, because it runs long after this call has returned. The name is
  // looked up only when the delay ends.
  TaskExtensions::SafeDelayExecute(
      *self, delayPlayOneShotTask, delayTime,
      [name = std::move(clipName), volumeScale] { PlayOneShot(name, volumeScale); }, true);
}

void SoundManager::PlayLoop(float delayTime, float loopTime, std::string clipName) {
  SoundManager* self = Instance();
  if (!self) return;
  TaskExtensions::SafeDelayExecute(
      *self, delayPlayLoopTask, delayTime,
      [name = std::move(clipName), loopTime] { PlayLoop(name, loopTime); }, true);
}

void SoundManager::PlayButtonSound() {
  SoundManager* self = Instance();
  // An index of -1 means that buttons have no sound.
  if (!self || self->buttonClipIndex == -1) return;
  // A button index outside the table was reported when the table was built.
  if (self->buttonClipIndex < 0 || self->buttonClipIndex >= static_cast<int>(fileIDs.size()))
    return;
  // The scale halves the user's volume: a stored 0.5 plays the button at 0.25.
  PlayOneShot(self->buttonClipIndex, kButtonVolumeScale);
}

// --- lifecycle ----------------------------------------------------------------

void SoundManager::Reset() {
  clips.clear();
  clipNameIndexPairs.clear();
  fileIDs.clear();
  oneShotSoundId = 0;
  audioSourceSet.reset();
  stopLoopRoutine = {};
  delayPlayOneShotTask = {};
  delayPlayLoopTask = {};
  pool.reset();
}

void SoundManager::OnCreate() {
  // A second manager switches itself off before Reset, which would otherwise clear the live
  // manager's tables.
  if (Instance() && Instance() != this) {
    GetEntity().SetActive(false);
    return;
  }
  Reset();
  instance = this;
  audioSourceSet = std::make_unique<AudioSourceSet>();
  audioSourceSet->OneShot = oneShotAudioSource;
  // Has to be the first entry, because PlayLoop copies element 0 when it needs another source.
  audioSourceSet->LoopList.push_back(loopAudioSource);
}

void SoundManager::OnStart() {
  if (Instance() != this) return;
  // A disabled manager gives up its registration, after which the static operations find no
  // instance and do nothing.
  if (disabled) {
    instance = nullptr;
    Reset();
    return;
  }
  // Applied only, not stored, so the user's volumes are still there for RestoreSoundState.
  SetVolumeOneShot(0);
  SetVolumeLoop(0);
  StartTask(LoadAudioClips());
}

void SoundManager::OnDestroy() {
  // A manager that was refused in OnCreate, or gave up its place in OnStart, must not clear tables
  // that belong to another.
  if (instance.Raw() != this) return;
  instance = nullptr;
  Reset();
}

void SoundManager::OnAppPause(bool paused) {
  if (Instance() != this) return;
  // Uses the applying calls instead of the stored properties, so a pause does not overwrite the
  // settings. On resume the stored volumes are read again, and a muted sound stays at its stored
  // 0.
  SetVolumeOneShot(paused ? 0.0f : VolumeOneShot());
  SetVolumeLoop(paused ? 0.0f : VolumeLoop());
}

engine::Routine SoundManager::LoadAudioClips() {
  if (clipInfos.empty()) co_return;
  const size_t rows = clipInfos.size();
  clipNameIndexPairs.clear();
  // When two rows bear the same name, the later one wins; the earlier can still be played by
  // index.
  for (size_t i = 0; i < rows; ++i) clipNameIndexPairs[clipInfos[i].Name] = static_cast<int>(i);

  engine::Runtime& rt = GetRuntime();
  pool = std::make_unique<engine::SoundPool>(rt, static_cast<int>(rows));
  fileIDs.assign(rows, 0);
  // Rows without a path are loaded too, so that file ids and rows keep the same index.
  for (size_t i = 0; i < rows; ++i) fileIDs[i] = pool->Load(clipInfos[i].Path);

  const std::string basePath = engine::RawAssets::Path(rt) + "/";
  engine::Log::Info("SoundManager: the looping sounds load from " + basePath);
  // Sized before the first wait, so a row whose clip has not arrived yet is a null entry and not
  // an index out of range.
  clips.assign(rows, nullptr);
  if (buttonClipIndex != -1 && (buttonClipIndex < 0 || buttonClipIndex >= static_cast<int>(rows)))
    engine::Log::Warning("SoundManager: buttonClipIndex " + std::to_string(buttonClipIndex) +
                         " is outside the sound table (" + std::to_string(rows) +
                         " rows); buttons stay silent");

  // The size is read again on each round, because the table may have become shorter during a wait.
  for (size_t i = 0; i < rows && i < clipInfos.size(); ++i) {
    // Copied: the table may be edited while a fetch runs.
    const AudioClipInfo info = clipInfos[i];
    if (info.Path.empty()) continue;
    auto request = rt.Service<engine::FileRequests>().GetAudioClip(basePath + info.Path, info.Type);
    // Fetches run one after another, so clips arrive in row order.
    co_await request;
    // Reset may have emptied clips during the wait, hence the second size test before the write.
    if (request->Succeeded() && i < clips.size())
      clips[i] = request->Clip();
    else
      engine::Log::Warning("SoundManager: no loop clip for '" + info.Path +
                           "': " + request->Error());
    // Released last, after the clip or the error text has been taken from the request.
    request->Dispose();
  }
}

}  // namespace kit
