/*
 * Drives SoundManager on a real Runtime with a manual clock, so that waits are exact counts of
 * frames. Two paths are covered: one-shots play at once from the sound pool as voices without a
 * source, and loops play on AudioSources once a loader has fetched their clips. Both take volumes
 * and mute switches from the settings store, which works without a manager. Make gives a manager
 * whose table is built at the next step, and MakeLoaded also waits for the clips. Loop sources
 * start at volume 0 until RestoreSoundState applies the stored volume.
 */
#include "kit/services/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kit/services/register_sound.h"
#include "platform/audio/audio_system.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"
#include "platform/scene/raw_assets.h"
#include "platform/scene/resources.h"
#include "platform/sdk/sound_pool.h"
#include "platform/storage/settings_store.h"

using namespace kit;

namespace {

using engine::AudioSource;
using engine::AudioSystem;
using engine::AudioVoice;
using engine::Entity;
using engine::LogCapture;
using engine::LogLevel;

// Frames of 1/8 s add up exactly.
constexpr double kFrame = 0.125;

// The fixture's sound table, by row:
enum Row { kClick, kMissing, kBroken, kHit, kSilent, kMusic, kRows };

// Each test begins with a running world that has no manager. A test may call Open again to stand
// for a restart of the program, after which pointers from the old runtime are dead.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(nullptr); }
  void TearDown() override { rt.reset(); }

  void Open(std::unique_ptr<engine::SettingsStore> settings) {
    // Releases the old runtime before the new one is constructed; assignment alone would build the
    // new one while the old still lived.
    rt.reset();
    clock = std::make_shared<engine::ManualClock>(kFrame);
    engine::RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/sound";
    o.clock = clock;
    o.readBuildList = false;
    o.settings = std::move(settings);
    rt = std::make_unique<engine::Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt);
    // The component types must be registered before Make loads a template that contains them.
    RegisterSoundManagerComponents(rt->Types());
    rt->Step();
  }

  // A live copy of the fixture manager, `edit` applied to its fields first.
  SoundManager* Make(const std::function<void(SoundManager&)>& edit = {}) {
    auto model = rt->GetResources().LoadTemplate("Prefabs/SoundManager");
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one; the next line does the leaving.
    EXPECT_TRUE(model);
    if (!model) return nullptr;
    auto* fields = model->GetComponent<SoundManager>();
    if (edit) edit(*fields);
    Entity* copy = rt->Instantiate(*model);
    return copy ? copy->GetComponent<SoundManager>() : nullptr;
  }
  // A manager whose loader has fetched every row.
  SoundManager* MakeLoaded(const std::function<void(SoundManager&)>& edit = {}) {
    SoundManager* m = Make(edit);
    // 1.5 s is 12 frames, which covers the fetches of the fixture's six rows.
    Wait(1.5);
    return m;
  }
  // Adding 0.5 rounds to the nearest frame instead of cutting off: 1.875 s / 0.125 s gives 15
  // frames.
  void Wait(double seconds) { rt->Run(static_cast<int>(seconds / kFrame + 0.5)); }

  AudioSystem& Audio() { return rt->Service<AudioSystem>(); }
  // Voices of the sound pool (they have no source).
  std::vector<AudioVoice> PoolVoices() {
    std::vector<AudioVoice> out;
    for (const AudioVoice& v : Audio().Voices())
      if (v.ownerId == 0) out.push_back(v);
    return out;
  }
  // Gives null when the tables are not built, when the index is past the list, or when the source
  // has been destroyed.
  AudioSource* Loop(size_t i) {
    const AudioSourceSet* set = SoundManager::Sources();
    return set && i < set->LoopList.size() ? set->LoopList[i].Get() : nullptr;
  }
  // An empty name stands for no source as well as for a source without a clip.
  static std::string ClipOf(AudioSource* source) {
    return source && source->GetClip() ? source->GetClip()->GetName() : "";
  }
  engine::SettingsStore& Settings() { return rt->Settings(); }

  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Runtime> rt;
};

TEST_F(SoundManagerTest, TheTableIsBuiltAtStartAndTheLoopClipsArriveOneByOne) {
  LogCapture log;
  SoundManager* m = Make();
  ASSERT_TRUE(m);
  EXPECT_EQ(SoundManager::Instance(), m);
  EXPECT_FALSE(SoundManager::Pool()) << "no table before the first frame";

  rt->Step();  // OnStart: the loader's first step builds the tables at once
  ASSERT_TRUE(SoundManager::Pool());
  // The pool gets one stream per table row, 6 here, counting the rows whose loop clips fail to
  // load.
  EXPECT_EQ(SoundManager::Pool()->MaxStreams(), kRows);
  EXPECT_TRUE(log.Contains("SoundManager: the looping sounds load from " +
                           engine::RawAssets::Path(*rt) + "/"));
  EXPECT_FALSE(SoundManager::GetClip("Click")) << "fetches complete on later frames";
  // One-shots play from the pool at once, before any loop clip has arrived.
  SoundManager::PlayOneShot("Hit", 1);
  ASSERT_EQ(PoolVoices().size(), 1u);
  EXPECT_EQ(PoolVoices()[0].clip->GetName(), "Hit");

  Wait(1.5);
  EXPECT_EQ(SoundManager::GetClip("Click")->GetName(), "Click");
  EXPECT_EQ(SoundManager::GetClip("Hit")->GetName(), "Hit");
  EXPECT_EQ(SoundManager::GetClip("Music")->GetName(), "Music");
  EXPECT_NEAR(SoundManager::GetClip("Music")->GetLength(), 1.0, 1e-6);
  // A missing and an unreadable file leave their rows empty, named in the log, and
  // the rows after them still load.
  EXPECT_FALSE(SoundManager::GetClip("Missing"));
  EXPECT_FALSE(SoundManager::GetClip("Broken"));
  // Silent has no loop clip but draws no warning; the two warnings counted below belong to Missing
  // and Broken.
  EXPECT_FALSE(SoundManager::GetClip("Silent"));
  EXPECT_TRUE(log.Contains("no loop clip for 'Sounds/Missing.wav'", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("no loop clip for 'Sounds/Broken.wav'", LogLevel::Warning));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u) << "one line per failed row";

  // By index the same rows play.
  SoundManager::PlayOneShot(kClick, 1);
  ASSERT_EQ(PoolVoices().size(), 1u) << "the 0.5 s Hit has ended by now";
  EXPECT_EQ(PoolVoices()[0].clip->GetName(), "Click");
}

TEST_F(SoundManagerTest, UnknownNamesOutOfRangeIndexesAndMissingTablesPlayNothing) {
  LogCapture log;
  // Before any manager, and with a manager whose table is not built yet.
  SoundManager::PlayOneShot("Click", 1);
  SoundManager::PlayLoop("Music", 0);
  EXPECT_FALSE(SoundManager::GetClip("Click"));
  // No step follows, so the manager is registered but its table does not exist yet; the calls
  // below must cope with that.
  Make();
  SoundManager::PlayOneShot("Click", 1);
  SoundManager::PlayOneShot(kClick, 1);
  SoundManager::PlayLoop(kMusic, 0);
  SoundManager::PlayButtonSound();
  EXPECT_TRUE(Audio().Voices().empty());
  Wait(1.5);
  // Loading has logged warnings for the fixture's bad rows, which would spoil the counts below.
  log.Clear();

  struct Case {
    const char* what;
    std::function<void()> play;
  };
  // The valid indexes are 0 to 5, so -1 and kRows (6) lie just outside at either end. Names and
  // indexes are tried for one-shots and for loops.
  const std::vector<Case> cases = {
      {"unknown name", [] { SoundManager::PlayOneShot("Nope", 1); }},
      {"index -1", [] { SoundManager::PlayOneShot(-1, 1); }},
      {"index past the end", [] { SoundManager::PlayOneShot(kRows, 1); }},
      {"unknown loop name", [] { SoundManager::PlayLoop("Nope", 0); }},
      {"loop index past the end", [] { SoundManager::PlayLoop(kRows, 2); }},
      {"loop index -1", [] { SoundManager::PlayLoop(-1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    c.play();
    EXPECT_TRUE(Audio().Voices().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "one line names the bad input";
  }
  EXPECT_FALSE(SoundManager::GetClip("Nope"));
  // A refused play leaves the latest stream id at 0, the value that means no one-shot has played.
  EXPECT_EQ(SoundManager::OneShotSoundId(), 0);
}

TEST_F(SoundManagerTest, AnEmptyTableBuildsNothingAndEveryPlayIsQuietlyRefused) {
  LogCapture log;
  // The rows are cleared on the template, so the manager never sees a filled table.
  MakeLoaded([](SoundManager& m) { m.clipInfos.clear(); });
  EXPECT_FALSE(SoundManager::Pool());
  EXPECT_FALSE(log.Contains(engine::RawAssets::Path(*rt))) << "the loader ended at its first step";
  SoundManager::PlayOneShot(0, 1);
  SoundManager::PlayOneShot("Click", 1);
  SoundManager::PlayLoop(0, 0);
  SoundManager::PlayButtonSound();
  SoundManager::StopOneShot();
  EXPECT_TRUE(Audio().Voices().empty());
  EXPECT_FALSE(SoundManager::GetClip("Click"));
}

TEST_F(SoundManagerTest, AButtonIndexOutsideTheTableIsReportedOnceAndStaysSilent) {
  LogCapture log;
  MakeLoaded([](SoundManager& m) { m.buttonClipIndex = kRows; });
  // The index is checked while the manager starts, which is why the presses further down can stay
  // quiet.
  EXPECT_TRUE(log.Contains("buttonClipIndex 6 is outside the sound table", LogLevel::Warning));
  log.Clear();
  for (int i = 0; i < 3; ++i) SoundManager::PlayButtonSound();
  EXPECT_TRUE(PoolVoices().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "not once per press";
}

TEST_F(SoundManagerTest, TheButtonSoundPlaysAtTheStoredVolumeTimesAHalf) {
  MakeLoaded();
  SoundManager::PlayButtonSound();
  ASSERT_EQ(PoolVoices().size(), 1u);
  EXPECT_EQ(PoolVoices()[0].clip->GetName(), "Click");
  EXPECT_FLOAT_EQ(PoolVoices()[0].volume, 0.25f) << "0.5 stored x 0.5";
  EXPECT_NE(SoundManager::OneShotSoundId(), 0);

  // The index is read at each press, so changing it on a running manager takes effect at once, and
  // a negative one plays nothing.
  SoundManager::Instance()->buttonClipIndex = -1;
  // Lets the first click end; its voice would otherwise still be counted.
  Wait(0.5);
  SoundManager::PlayButtonSound();
  EXPECT_TRUE(PoolVoices().empty());
}

TEST_F(SoundManagerTest, OneShotsOverlapAndOnlyTheLatestIsStoppedOrTurnedDown) {
  MakeLoaded();
  SoundManager::SetVolumeOneShot(1);  // no one-shot yet: nothing to apply it to
  EXPECT_EQ(SoundManager::OneShotSoundId(), 0);

  SoundManager::PlayOneShot("Music", 1);
  const int first = SoundManager::OneShotSoundId();
  SoundManager::PlayOneShot("Hit", 0.5f);
  const int second = SoundManager::OneShotSoundId();
  ASSERT_NE(first, second);
  ASSERT_EQ(PoolVoices().size(), 2u);
  // The stored volume 0.5 times the scale 0.5 passed to the play.
  EXPECT_FLOAT_EQ(PoolVoices()[1].volume, 0.25f);

  // Sets the latest stream to exactly 0.8; neither the stored volume nor the earlier scale of 0.5
  // is multiplied in.
  SoundManager::SetVolumeOneShot(0.8f);
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(first), 0.5f);
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(second), 0.8f);

  SoundManager::StopOneShot();
  ASSERT_EQ(PoolVoices().size(), 1u);
  EXPECT_EQ(PoolVoices()[0].clip->GetName(), "Music") << "the earlier one plays to its end";
  // Music lasts 1 s and no time has passed since it began, so this wait brings it exactly to its
  // end.
  Wait(1.0);
  EXPECT_TRUE(PoolVoices().empty());
}

TEST_F(SoundManagerTest, ASecondLoopWhileTheFirstPlaysGetsItsOwnSourceThatStays) {
  SoundManager* m = MakeLoaded();
  SoundManager::RestoreSoundState();
  SoundManager::PlayLoop("Music", 0);
  EXPECT_TRUE(Loop(0)->IsPlaying());
  EXPECT_TRUE(Loop(0)->GetLoop());
  EXPECT_EQ(ClipOf(Loop(0)), "Music");
  ASSERT_EQ(SoundManager::Sources()->LoopList.size(), 1u);

  // The first source is busy, so a second one is created under the manager's entity instead of
  // cutting the music off.
  SoundManager::PlayLoop("Hit", 0);
  ASSERT_EQ(SoundManager::Sources()->LoopList.size(), 2u);
  AudioSource* added = Loop(1);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->GetEntity().GetParent(), &m->GetEntity());
  EXPECT_EQ(ClipOf(added), "Hit");
  EXPECT_TRUE(added->IsPlaying());
  EXPECT_FLOAT_EQ(added->GetVolume(), 0.5f) << "copied from the first source";
  // Three times the length of Music, so a source that played its clip just once would have
  // stopped.
  Wait(3);
  EXPECT_TRUE(Loop(0)->IsPlaying() && added->IsPlaying()) << "loops play on";

  SoundManager::StopLoop();
  EXPECT_FALSE(Loop(0)->IsPlaying());
  EXPECT_FALSE(added->IsPlaying());
  // Stopping also clears the loop flag, not just the playback.
  EXPECT_FALSE(Loop(0)->GetLoop());

  // Free sources are reused: the list does not grow again.
  SoundManager::PlayLoop("Hit", 0);
  SoundManager::PlayLoop("Music", 0);
  EXPECT_EQ(SoundManager::Sources()->LoopList.size(), 2u);
  EXPECT_EQ(ClipOf(Loop(0)), "Hit");
  EXPECT_EQ(ClipOf(Loop(1)), "Music");
}

// The stop is set for 3 s. The waits of 1 and 1.875 reach 2.875 s, where both loops still play,
// and one more frame reaches 3 s, where both end.
TEST_F(SoundManagerTest, ATimedStopEndsEveryLoopOnRealTime) {
  MakeLoaded();
  SoundManager::RestoreSoundState();
  rt->GetTime().timeScale = 0;  // a paused game: the stop still comes
  SoundManager::PlayLoop("Music", 3);
  Wait(1);
  SoundManager::PlayLoop("Hit", 0);  // no time: the pending stop stays in force
  Wait(1.875);
  ASSERT_TRUE(Loop(0)->IsPlaying());
  ASSERT_TRUE(Loop(1)->IsPlaying());
  Wait(0.125);
  EXPECT_FALSE(Loop(0)->IsPlaying());
  EXPECT_FALSE(Loop(1)->IsPlaying()) << "the timed stop stops all loops";
  EXPECT_TRUE(Audio().Voices().empty());

  // A newer timed loop replaces the older pending stop.
  SoundManager::PlayLoop("Music", 1);
  Wait(0.5);
  SoundManager::PlayLoop("Hit", 2);
  Wait(1);
  EXPECT_TRUE(Loop(0)->IsPlaying()) << "the 1 s stop was replaced";
  Wait(1);
  EXPECT_FALSE(Loop(0)->IsPlaying());
  EXPECT_FALSE(Loop(1)->IsPlaying());
}

TEST_F(SoundManagerTest, ALoopBeforeItsClipHasArrivedIsSilence) {
  Make();
  // One step builds the tables and the source list, but the clips are still being fetched. The
  // loop call then claims the first source and sets its loop flag without anything to play.
  rt->Step();
  SoundManager::PlayLoop("Music", 0);
  EXPECT_EQ(ClipOf(Loop(0)), "");
  EXPECT_TRUE(Loop(0)->GetLoop());
  EXPECT_FALSE(Loop(0)->IsPlaying());
  EXPECT_TRUE(Audio().Voices().empty());
}

TEST_F(SoundManagerTest, DelayedPlaysRunOnRealTimeAndALaterCallReplacesThePendingOne) {
  MakeLoaded();
  SoundManager::RestoreSoundState();
  rt->GetTime().timeScale = 0;
  // Due at 1 s, but the call at 0.5 s replaces it and is due at 1.5 s. At 1.375 s nothing has
  // played, and the next frame starts Hit.
  SoundManager::DelayPlayOneShot(1, "Click", 1);
  Wait(0.5);
  SoundManager::DelayPlayOneShot(1, "Hit", 1);
  Wait(0.875);
  EXPECT_TRUE(PoolVoices().empty());
  Wait(0.125);
  ASSERT_EQ(PoolVoices().size(), 1u) << "once, 1 s after the second call";
  EXPECT_EQ(PoolVoices()[0].clip->GetName(), "Hit");

  // This overload takes the delay first, then the time until the stop (0 for none), then the name.
  // The second call comes at 0.25 s and is due at 0.75 s, where the check is made.
  SoundManager::PlayLoop(0.5f, 0, "Music");
  Wait(0.25);
  SoundManager::PlayLoop(0.5f, 0, "Hit");
  Wait(0.5);
  EXPECT_EQ(ClipOf(Loop(0)), "Hit");
  // Had both delayed loops run, the second would have found the first source busy and added
  // another.
  EXPECT_EQ(SoundManager::Sources()->LoopList.size(), 1u) << "the first delayed loop never ran";

  // Stopping cancels what is still pending.
  SoundManager::Stop();
  SoundManager::PlayLoop(0.5f, 0, "Music");
  SoundManager::DelayPlayOneShot(0.5f, "Click", 1);
  SoundManager::Stop();
  // Waits past the 0.5 s delays, so a play that survived Stop would show up as a voice.
  Wait(1);
  EXPECT_TRUE(Audio().Voices().empty());
}

TEST_F(SoundManagerTest, LoopsStartSilentUntilTheVolumesAreRestored) {
  MakeLoaded();
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0);
  EXPECT_FLOAT_EQ(SoundManager::VolumeLoop(), 0.5f) << "the stored value is untouched";
  SoundManager::RestoreSoundState();
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0.5f);
  // The 0.5 read above is the default for a missing key, and applying it to the sources must not
  // write it to the store.
  EXPECT_FALSE(Settings().HasKey("VolumeLoop")) << "restoring stores nothing";
}

TEST_F(SoundManagerTest, MuteAndUnmuteRestoreTheVolumeEvenAfterMutingTwice) {
  MakeLoaded();
  SoundManager::RestoreSoundState();
  SoundManager::VolumeLoop(0.8f);
  // Setting a volume moves the old one, here the default 0.5, into PreVolumeLoop.
  EXPECT_FLOAT_EQ(SoundManager::PreVolumeLoop(), 0.5f);
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0.8f);

  SoundManager::MuteLoop(true);
  EXPECT_TRUE(SoundManager::MuteLoop());
  EXPECT_EQ(Settings().GetInt("MuteLoop", -1), 1);
  EXPECT_FLOAT_EQ(SoundManager::VolumeLoop(), 0);
  // Muting is a volume change too: 0.8 becomes the saved value and 0 the current one.
  EXPECT_FLOAT_EQ(SoundManager::PreVolumeLoop(), 0.8f);
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0);

  // If the second mute saved the current volume again, PreVolumeLoop would become 0 and unmuting
  // would bring back silence.
  SoundManager::MuteLoop(true);  // again: the saved volume survives
  EXPECT_FLOAT_EQ(SoundManager::PreVolumeLoop(), 0.8f);
  SoundManager::MuteLoop(false);
  EXPECT_FALSE(SoundManager::MuteLoop());
  EXPECT_EQ(Settings().GetInt("MuteLoop", -1), 0);
  EXPECT_FLOAT_EQ(SoundManager::VolumeLoop(), 0.8f);
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0.8f);

  // The one-shot switch works the same way, on the latest stream.
  SoundManager::PlayOneShot("Music", 1);
  const int stream = SoundManager::OneShotSoundId();
  SoundManager::MuteOneShot(true);
  // Repeated for the same reason as with the loops: the saved 0.5 must not be overwritten by 0.
  SoundManager::MuteOneShot(true);
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(stream), 0);
  EXPECT_FLOAT_EQ(SoundManager::VolumeOneShot(), 0);
  SoundManager::MuteOneShot(false);
  EXPECT_FLOAT_EQ(SoundManager::VolumeOneShot(), 0.5f);
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(stream), 0.5f);
}

TEST_F(SoundManagerTest, VolumesAndMutesSurviveARestartOfTheProgram) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("sound_manager_test_" + std::to_string(::getpid()));
  // The process id in the name keeps parallel runs apart; leftovers under the same id are removed
  // so that the test starts from default volumes.
  std::filesystem::remove_all(dir);
  Open(engine::OpenSettings(dir));
  MakeLoaded();
  SoundManager::VolumeOneShot(0.3f);
  SoundManager::VolumeLoop(0.9f);
  SoundManager::MuteLoop(true);

  Open(engine::OpenSettings(dir));  // the first world, and its store, are closed
  // No manager has been made in the new world, so the getters below answer straight from the
  // settings file.
  EXPECT_FALSE(SoundManager::Instance());
  EXPECT_FLOAT_EQ(SoundManager::VolumeOneShot(), 0.3f);
  EXPECT_FLOAT_EQ(SoundManager::PreVolumeOneShot(), 0.5f);
  EXPECT_TRUE(SoundManager::MuteLoop());
  EXPECT_FALSE(SoundManager::MuteOneShot());
  // The stored switch and the stored volume agree: muting wrote 0 as the volume and kept 0.9 for
  // the unmute.
  EXPECT_FLOAT_EQ(SoundManager::VolumeLoop(), 0);
  EXPECT_FLOAT_EQ(SoundManager::PreVolumeLoop(), 0.9f);

  MakeLoaded();
  SoundManager::PlayOneShot("Click", 1);
  ASSERT_EQ(PoolVoices().size(), 1u);
  EXPECT_FLOAT_EQ(PoolVoices()[0].volume, 0.3f);
  SoundManager::RestoreSoundState();
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0);
  SoundManager::MuteLoop(false);
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0.9f);
  // The runtime holds the store in this directory, so it is closed before the directory is
  // deleted.
  rt.reset();
  std::filesystem::remove_all(dir);
}

TEST_F(SoundManagerTest, TheLoopVolumeIsStoredBeforeAnyManagerExists) {
  SoundManager::VolumeLoop(0.7f);
  // Applies a volume to live sources without storing it; there are none yet, and the stored value
  // must stay 0.7.
  SoundManager::SetVolumeLoop(0.2f);
  SoundManager::MuteOneShot(true);
  EXPECT_FLOAT_EQ(Settings().GetFloat("VolumeLoop"), 0.7f);
  EXPECT_FLOAT_EQ(Settings().GetFloat("PreVolumeLoop"), 0.5f);
  EXPECT_EQ(Settings().GetInt("MuteOneShot"), 1);

  // A destroyed loop source is passed over.
  MakeLoaded();
  SoundManager::PlayLoop("Music", 0);
  SoundManager::PlayLoop("Hit", 0);
  // The second source dies while the manager still runs. The volume and stop calls after it must
  // work on the first source alone.
  rt->Destroy(&Loop(1)->GetEntity());
  rt->Step();
  SoundManager::SetVolumeLoop(0.4f);
  SoundManager::StopLoop();
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0.4f);
}

// The stored number is limited to 0..1 only on its way to a stream or source; the settings keep
// what was written.
TEST_F(SoundManagerTest, StoredVolumesOutOfRangeAreClampedWhenAppliedAndKeptAsStored) {
  MakeLoaded();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float stored;
    float applied;
  };
  // NaN compares false with both limits, so it needs its own rule: it plays at 0.5, the volume
  // used when nothing is stored.
  for (const Case& c : {Case{-1, 0}, Case{2, 1}, Case{nan, 0.5f}}) {
    SCOPED_TRACE(c.stored);
    Settings().SetFloat("VolumeOneShot", c.stored);
    Settings().SetFloat("VolumeLoop", c.stored);
    SoundManager::PlayOneShot("Music", 1);
    EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(SoundManager::OneShotSoundId()), c.applied);
    SoundManager::RestoreSoundState();
    EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), c.applied);
    const float kept = Settings().GetFloat("VolumeOneShot");
    // NaN is not equal to itself, so an unchanged NaN has to be recognised by isnan.
    EXPECT_TRUE(std::isnan(c.stored) ? std::isnan(kept) : kept == c.stored);
    SoundManager::StopOneShot();
  }
  // A scale above 1 cannot push the stream past full volume either.
  Settings().SetFloat("VolumeOneShot", 0.8f);
  // 0.8 x 3 is 2.4, so the limit applies to the product, not just to the stored volume.
  SoundManager::PlayOneShot("Music", 3);
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(SoundManager::OneShotSoundId()), 1);
}

TEST_F(SoundManagerTest, TheFirstManagerWinsAndADisabledOneGivesUpBeforeItsFirstFrame) {
  SoundManager* first = MakeLoaded();
  // The second manager comes from the same template; it switches its own entity off and leaves
  // Instance and the tables alone.
  SoundManager* second = Make();
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->GetEntity().IsActiveSelf());
  EXPECT_EQ(SoundManager::Instance(), first);
  SoundManager::PlayButtonSound();
  EXPECT_EQ(PoolVoices().size(), 1u) << "the first manager's table serves";

  rt->Destroy(&first->GetEntity());
  rt->Step();
  EXPECT_FALSE(SoundManager::Instance());
  EXPECT_FALSE(SoundManager::Sources());
  EXPECT_TRUE(Audio().Voices().empty()) << "its streams went with it";
  // With the manager gone, the static calls have no table or sources to work on and must return
  // without effect.
  SoundManager::PlayButtonSound();
  SoundManager::Stop();

  // A disabled manager still registers when created and withdraws at its first frame, so Instance
  // is checked on both sides of the step.
  SoundManager* off = Make([](SoundManager& m) { m.disabled = true; });
  EXPECT_EQ(SoundManager::Instance(), off);
  rt->Step();
  EXPECT_FALSE(SoundManager::Instance());
  // Long enough for a loader to have finished had one been started, so the silence below is not
  // just a matter of clips still on their way.
  Wait(1.5);
  SoundManager::PlayButtonSound();
  SoundManager::PlayLoop("Music", 0);
  EXPECT_TRUE(Audio().Voices().empty());
}

TEST_F(SoundManagerTest, PauseSilencesTheLatestOneShotAndTheLoopsAndResumeRestoresThem) {
  MakeLoaded();
  SoundManager::RestoreSoundState();
  SoundManager::VolumeLoop(0.6f);
  SoundManager::PlayLoop("Music", 0);
  SoundManager::PlayOneShot("Music", 1);
  const int stream = SoundManager::OneShotSoundId();

  // A pause turns down the playing stream and the sources directly. The stored volumes stay as
  // they are, which is how resuming finds 0.5 and 0.6 again.
  rt->SendAppPause(true);
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(stream), 0);
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0);
  EXPECT_TRUE(Loop(0)->IsPlaying()) << "playback is neither stopped nor restarted";
  rt->SendAppPause(false);
  EXPECT_FLOAT_EQ(SoundManager::Pool()->StreamVolume(stream), 0.5f);
  EXPECT_FLOAT_EQ(Loop(0)->GetVolume(), 0.6f);
  EXPECT_FLOAT_EQ(SoundManager::VolumeLoop(), 0.6f) << "nothing stored";
}

}  // namespace
