/*
 * Drives audio sources with a manual clock and checks what they report against the audio system's
 * two lists: the starts recorded as events and the voices now sounding. Starting, stopping and
 * volume changes show in those lists at once, while a clip's natural end appears only after the
 * runtime has stepped past it. Every test shares one clip of 0.5 s, and Wait turns seconds into
 * steps of 1/8 s, so Wait(0.375) is three steps. A source has one main voice, which IsPlaying and
 * GetTime describe, and any number of one-shots, counted separately.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_system.h"
#include "platform/audio/register.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"

namespace engine {
namespace {

// Frames of 1/8 s add up exactly, so clip ends fall on frame boundaries.
constexpr double kFrame = 0.125;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<ManualClock>(kFrame);
    RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/audio";
    o.clock = clock;
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
    engine::RegisterAudioComponents(rt->Types());
    engine::RegisterAudioResources(*rt);
    RegisterAudioComponents(rt->Types());
    RegisterAudioResources(*rt);
    tone = rt->GetResources().Load<AudioClip>("Sounds/Tone");  // 0.5 s
    ASSERT_TRUE(tone);
    rt->Step();
  }

  // The source is given the shared tone but stays silent until a test calls Play or PlayOneShot.
  AudioSource* MakeSource(const std::string& name, bool loop = false) {
    Entity* e = Entity::Create(name);
    auto* source = e->AddComponent<AudioSource>();
    source->SetClip(tone);
    source->SetLoop(loop);
    return source;
  }
  AudioSystem& Audio() { return rt->Service<AudioSystem>(); }
  // Unscaled time, so it keeps matching event start times when a test sets timeScale to 0.
  double Now() { return rt->GetTime().unscaledTime; }
  // Steps until `seconds` of real time have passed.
  void Wait(double seconds) { rt->Run(static_cast<int>(seconds / kFrame + 0.5)); }

  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<Runtime> rt;
  std::shared_ptr<AudioClip> tone;
};

TEST_F(AudioSourceTest, NonLoopingPlayEndsAtTheClipsRealLengthWhateverTheTimeScale) {
  AudioSource* source = MakeSource("Speaker");
  source->SetVolume(0.6f);
  rt->GetTime().timeScale = 0;  // audio runs on the unscaled clock
  const double start = Now();
  source->Play();

  ASSERT_EQ(Audio().Events().size(), 1u);
  const PlayEvent& event = Audio().Events()[0];
  EXPECT_EQ(event.clip, "Tone");
  EXPECT_EQ(event.source, "Speaker");
  EXPECT_FLOAT_EQ(event.volume, 0.6f);
  EXPECT_FALSE(event.oneShot);
  EXPECT_FALSE(event.loop);
  EXPECT_DOUBLE_EQ(event.startTime, start);

  Wait(0.375);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->GetTime(), 0.375f);
  ASSERT_EQ(Audio().Voices().size(), 1u);
  EXPECT_FALSE(Audio().Voices()[0].paused);

  // This brings the position to exactly 0.5 s, the clip's length. Reaching the length is already
  // the end: the voice is dropped and the time reads 0 again.
  Wait(0.125);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->GetTime(), 0);
  EXPECT_TRUE(Audio().Voices().empty());
}

TEST_F(AudioSourceTest, LoopingPlayKeepsSoundingAndWrapsItsPosition) {
  AudioSource* source = MakeSource("Music", /*loop=*/true);
  source->Play();
  // Three full passes of 0.5 s take 1.5 s, which leaves the position at 0.125 s in the fourth.
  Wait(1.625);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->GetTime(), 0.125f);
  EXPECT_TRUE(Audio().Events()[0].loop);

  // Loop off: the current pass runs on to the clip's end, then the voice ends.
  source->SetLoop(false);
  // The position goes from 0.125 to 0.375 s, still inside the pass. The next 0.125 s reaches the
  // clip's end, and with looping off the voice stops there.
  Wait(0.25);
  EXPECT_TRUE(source->IsPlaying());
  Wait(0.125);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, APausedSourceResumesWhereItWasByUnPauseOrPlay) {
  for (bool resumeWithPlay : {false, true}) {
    SCOPED_TRACE(resumeWithPlay ? "Play" : "UnPause");
    AudioSource* source = MakeSource(resumeWithPlay ? "ByPlay" : "ByUnPause");
    // The second round would otherwise also count the start made in the first.
    Audio().ClearEvents();
    source->Play();
    Wait(0.25);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());

    // Four times the clip's length, so a voice that went on running while paused would be long
    // gone.
    Wait(2.0);
    EXPECT_FLOAT_EQ(source->GetTime(), 0.25f);
    ASSERT_EQ(Audio().Voices().size(), 1u) << "a paused voice stays for the backend";
    EXPECT_TRUE(Audio().Voices()[0].paused);

    resumeWithPlay ? source->Play() : source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(Audio().Events().size(), 1u) << "resuming is not a new start";
    Wait(0.125);
    EXPECT_FLOAT_EQ(source->GetTime(), 0.375f);
    Wait(0.125);
    EXPECT_FALSE(source->IsPlaying()) << "the remaining quarter second has played";
  }
}

TEST_F(AudioSourceTest, StopEndsEverythingAndTheNextPlayStartsFromZero) {
  AudioSource* source = MakeSource("Speaker");
  source->Play();
  source->PlayOneShot(tone, 1);
  Wait(0.25);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->OneShotCount(), 0);
  EXPECT_TRUE(Audio().Voices().empty());

  source->Play();
  EXPECT_FLOAT_EQ(source->GetTime(), 0);
  // Play, PlayOneShot and Play again make three starts. Stop ends voices but leaves the record of
  // their starts alone.
  EXPECT_EQ(Audio().Events().size(), 3u);
  // A voice that had resumed at 0.25 s would have ended by now, so still playing proves the start
  // from zero.
  Wait(0.375);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapWithTheirOwnEndsAndEffectiveVolumes) {
  AudioSource* source = MakeSource("Sound");
  source->SetVolume(0.8f);
  source->PlayOneShot(tone, 0.5f);
  Wait(0.25);
  source->PlayOneShot(tone, 1.0f);

  const auto& events = Audio().Events();
  ASSERT_EQ(events.size(), 2u);
  // The recorded volume is the source's volume times the shot's own scale: 0.8 * 0.5 = 0.4, and
  // 0.8 * 1.0 = 0.8 for the second.
  EXPECT_FLOAT_EQ(events[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(events[1].volume, 0.8f);
  EXPECT_TRUE(events[0].oneShot && events[1].oneShot);
  EXPECT_DOUBLE_EQ(events[1].startTime - events[0].startTime, 0.25);
  EXPECT_EQ(source->OneShotCount(), 2);
  EXPECT_FALSE(source->IsPlaying()) << "one-shots are not the main voice";

  // A volume change reaches the voices that already sound.
  source->SetVolume(0.5f);
  // Each voice keeps its own scale, so the new source volume gives 0.5 * 0.5 = 0.25 and 0.5 * 1.0
  // = 0.5.
  EXPECT_FLOAT_EQ(Audio().Voices()[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(Audio().Voices()[1].volume, 0.5f);

  // The first shot is now 0.5 s old and ends, while the second, started 0.25 s later, has as much
  // still to play.
  Wait(0.25);
  EXPECT_EQ(source->OneShotCount(), 1) << "the first ended at its own time";
  Wait(0.25);
  EXPECT_EQ(source->OneShotCount(), 0);
}

TEST_F(AudioSourceTest, TheStartsKeptAreTheMostRecentAndBounded) {
  AudioSource* source = MakeSource("Speaker");
  // Three times the limit forces old starts to be dropped. No step runs in the loop, so the voices
  // do not end and the newest one can be matched to the newest event.
  for (size_t i = 0; i < 3 * kMaxPlayEvents; ++i) {
    source->PlayOneShot(tone, 0.5f);
    EXPECT_LE(Audio().Events().size(), kMaxPlayEvents);
  }
  // Trimming may drop many old starts at a time, but at least half the limit has to remain.
  EXPECT_GE(Audio().Events().size(), kMaxPlayEvents / 2);
  EXPECT_EQ(Audio().Events().back().voice, Audio().Voices().back().id);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndMuteAndMasterVolumeReachTheMixer) {
  AudioSource* source = MakeSource("Speaker");
  source->SetVolume(1.5f);
  EXPECT_FLOAT_EQ(source->GetVolume(), 1.0f);
  source->SetVolume(-0.5f);
  EXPECT_FLOAT_EQ(source->GetVolume(), 0.0f);

  source->SetVolume(0.5f);
  source->Play();
  Audio().SetVolume(0.5f);
  // The mixer's level is the source volume times the master volume, 0.5 * 0.5 = 0.25. Muting
  // brings it to 0 without ending the voice.
  EXPECT_FLOAT_EQ(Audio().OutputVolume(Audio().Voices()[0]), 0.25f);
  source->SetMute(true);
  EXPECT_FLOAT_EQ(Audio().OutputVolume(Audio().Voices()[0]), 0.0f);
  EXPECT_TRUE(source->IsPlaying()) << "a muted source keeps running";
}

TEST_F(AudioSourceTest, GlobalPauseFreezesEveryVoice) {
  AudioSource* source = MakeSource("Speaker");
  source->Play();
  Wait(0.125);
  Audio().SetPaused(true);
  // The clock runs on for twice the clip's length, yet the position stays at 0.125 s. After the
  // pause it moves on from there to 0.375 s.
  Wait(1.0);
  EXPECT_FLOAT_EQ(source->GetTime(), 0.125f);
  Audio().SetPaused(false);
  Wait(0.25);
  EXPECT_FLOAT_EQ(source->GetTime(), 0.375f);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, WithoutAClipOrWhileDisabledNothingSounds) {
  LogCapture log;
  AudioSource* silent = MakeSource("Silent");
  silent->SetClip(nullptr);
  silent->Play();
  EXPECT_FALSE(silent->IsPlaying());

  AudioSource* off = MakeSource("Off");
  off->SetEnabled(false);
  off->Play();
  off->PlayOneShot(tone, 1);
  EXPECT_FALSE(off->IsPlaying());
  // Refused calls leave neither an event nor a voice behind, so a start is recorded only when
  // something really sounds.
  EXPECT_TRUE(Audio().Events().empty());
  EXPECT_TRUE(Audio().Voices().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);

  // Disabling a playing source silences it.
  AudioSource* playing = MakeSource("Playing");
  playing->Play();
  playing->GetEntity().SetActive(false);
  EXPECT_TRUE(Audio().Voices().empty());
}

TEST_F(AudioSourceTest, ContentSourcePlaysOnAwakeWithItsAuthoredFields) {
  auto music = rt->GetResources().LoadTemplate("Prefabs/Music");
  ASSERT_TRUE(music);
  Entity* copy = rt->Instantiate(*music);
  auto* source = copy->GetComponent<AudioSource>();
  ASSERT_TRUE(source);
  ASSERT_TRUE(copy->GetComponent<AudioListener>());
  // The prefab names the same resource as the fixture, so the cache hands both the same clip
  // object.
  EXPECT_EQ(source->GetClip().Get(), tone.get());
  EXPECT_TRUE(source->GetLoop());
  EXPECT_TRUE(source->IsPlaying());
  ASSERT_EQ(Audio().Events().size(), 1u);
  EXPECT_EQ(Audio().Events()[0].source, "Music(Clone)");
  EXPECT_FLOAT_EQ(Audio().Events()[0].volume, 1.0f) << "the authored 1.5 is clamped";

  // Each enable plays again; a disable stops.
  copy->SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  copy->SetActive(true);
  EXPECT_TRUE(source->IsPlaying());
  // Enabling again is a new start with its own event, unlike resuming from a pause.
  EXPECT_EQ(Audio().Events().size(), 2u);
}

}  // namespace
}  // namespace engine
