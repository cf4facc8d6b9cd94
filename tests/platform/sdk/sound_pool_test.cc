/*
 * Checks how a sound pool of three streams starts, displaces and ends its streams on top of the
 * audio system. Time moves only through the runtime's frames on a manual clock, so the end of a
 * clip falls on an exact frame. The tests start streams through the pool and read them back two
 * ways: StreamVolume gives -1 once a stream is gone, and the audio system's voices also show those
 * the pool did not start. Play answers 0 when it started nothing.
 */
#include "platform/sdk/sound_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/register.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace engine {
namespace {

// Frames of 1/8 s add up exactly; the fixture clips last 0.25 s (Click), 0.5 s
// (Hit) and 1 s (Music).
constexpr double kFrame = 0.125;

class SoundPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeOptions o;
    o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/sound";
    o.clock = std::make_shared<ManualClock>(kFrame);
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
    RegisterAudioComponents(rt->Types());
    RegisterAudioResources(*rt);
    rt->Step();
    pool = std::make_unique<SoundPool>(*rt, 3);
    click = pool->Load("Sounds/Click.wav");
    hit = pool->Load("Sounds/Hit.wav");
  }
  // The pool was built on the runtime, so it goes first. A test that has already dropped the pool
  // passes here with a null pointer, on which reset does nothing.
  void TearDown() override {
    pool.reset();
    rt.reset();
  }
  // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number loses none:
  // 0.375 s gives 3 + 0.5, cut to 3 frames.
  void Wait(double seconds) { rt->Run(static_cast<int>(seconds / kFrame + 0.5)); }
  AudioSystem& Audio() { return rt->Service<AudioSystem>(); }

  std::unique_ptr<Runtime> rt;
  std::unique_ptr<SoundPool> pool;
  int click = 0, hit = 0;
};

TEST_F(SoundPoolTest, StreamsOverlapAndEachIsStoppedAndTurnedDownAlone) {
  ASSERT_NE(click, 0);
  ASSERT_NE(hit, click);
  ASSERT_TRUE(pool->ClipOf(hit));
  const int a = pool->Play(hit, 0.4f, -1, 1, 0, 1);
  const int b = pool->Play(hit, 0.6f, -1, 1, 0, 1);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, a);
  EXPECT_EQ(pool->ActiveStreams(), 2);
  ASSERT_EQ(Audio().Voices().size(), 2u) << "each stream is a voice of its own";
  EXPECT_TRUE(Audio().Voices()[0].oneShot);
  EXPECT_FLOAT_EQ(pool->StreamVolume(a), 0.4f) << "right -1 takes the left volume";

  pool->SetVolume(b, 0.2f, -1);
  EXPECT_FLOAT_EQ(pool->StreamVolume(b), 0.2f);
  EXPECT_FLOAT_EQ(pool->StreamVolume(a), 0.4f);
  pool->Stop(a);
  EXPECT_FLOAT_EQ(pool->StreamVolume(a), -1);
  EXPECT_EQ(pool->ActiveStreams(), 1);
  // Ids that name no running stream: one already stopped, then 0, then one the test never got. The
  // calls must simply pass.
  pool->Stop(a);
  pool->Stop(0);
  pool->SetVolume(12345, 1, 1);

  Wait(0.5);
  EXPECT_EQ(pool->ActiveStreams(), 0) << "a stream ends with its clip";
  EXPECT_TRUE(Audio().Voices().empty());
}

TEST_F(SoundPoolTest, TwoVolumesPlayAtTheLouderAndSayOnceThatThereIsNoPanning) {
  LogCapture log;
  // The louder side counts, max(0.3, 0.7) = 0.7, and below it max(2, 0.1) = 2 is cut to 1. Both
  // calls have unequal sides, yet the message must come once.
  const int a = pool->Play(click, 0.3f, 0.7f, 1, 0, 1);
  const int b = pool->Play(click, 2, 0.1f, 1, 0, 1);
  EXPECT_FLOAT_EQ(pool->StreamVolume(a), 0.7f);
  EXPECT_FLOAT_EQ(pool->StreamVolume(b), 1) << "clamped";
  EXPECT_EQ(log.Count(LogLevel::Info), 1u);
  EXPECT_TRUE(log.Contains("no stereo panning"));
}

TEST_F(SoundPoolTest, AFullPoolStopsItsLowestPriorityOldestStreamOrRefusesALowerOne) {
  const int low = pool->Play(hit, 1, -1, 0, 0, 1);
  const int first = pool->Play(hit, 1, -1, 1, 0, 1);
  const int second = pool->Play(hit, 1, -1, 1, 0, 1);
  // The running priorities are 0, 1 and 1, so -1 may displace none of them.
  EXPECT_EQ(pool->Play(hit, 1, -1, -1, 0, 1), 0) << "below every stream: no room";
  const int third = pool->Play(hit, 1, -1, 1, 0, 1);
  ASSERT_NE(third, 0);
  EXPECT_FLOAT_EQ(pool->StreamVolume(low), -1) << "the lowest priority made room";
  // With the lowest gone, three streams of priority 1 remain and age decides.
  const int fourth = pool->Play(hit, 1, -1, 1, 0, 1);
  EXPECT_FLOAT_EQ(pool->StreamVolume(first), -1) << "then the oldest among equals";
  EXPECT_GE(pool->StreamVolume(second), 0);
  EXPECT_GE(pool->StreamVolume(fourth), 0);
  EXPECT_EQ(pool->ActiveStreams(), 3);
  EXPECT_EQ(Audio().Voices().size(), 3u);
}

TEST_F(SoundPoolTest, LoopCountsPlayOnceRepeatOrLoopUntilStopped) {
  const int once = pool->Play(click, 1, -1, 1, 0, 1);
  // The loop argument counts the repeats after the first play: 0 is one play, 2 is three, -1 has
  // no end.
  const int thrice = pool->Play(click, 1, -1, 1, 2, 1);
  const int always = pool->Play(click, 1, -1, 1, -1, 1);
  Wait(0.25);
  EXPECT_FLOAT_EQ(pool->StreamVolume(once), -1);
  EXPECT_GE(pool->StreamVolume(thrice), 0);
  // 0.625 s have passed by now, inside the third play, which runs from 0.5 s to 0.75 s.
  Wait(0.375);
  EXPECT_GE(pool->StreamVolume(thrice), 0) << "in its third play";
  Wait(0.125);
  EXPECT_FLOAT_EQ(pool->StreamVolume(thrice), -1) << "three plays of 0.25 s";
  Wait(2);
  EXPECT_GE(pool->StreamVolume(always), 0);
  pool->Stop(always);
  EXPECT_TRUE(Audio().Voices().empty());

  // At double rate the repeats take half the time.
  const int fast = pool->Play(click, 1, -1, 1, 1, 2);
  // One repeat at rate 2 makes two plays of 0.125 s, so the stream outlives the first frame and
  // ends with the second.
  Wait(0.125);
  EXPECT_GE(pool->StreamVolume(fast), 0);
  Wait(0.125);
  EXPECT_FLOAT_EQ(pool->StreamVolume(fast), -1);
}

TEST_F(SoundPoolTest, FilesWithoutSoundGetIdsThatPlayNothing) {
  LogCapture log;
  const int empty = pool->Load("");
  const int missing = pool->Load("Sounds/Nope.wav");
  const int broken = pool->Load("Sounds/Broken.wav");
  const int outside = pool->Load("../outside.txt");
  EXPECT_EQ(log.Count(LogLevel::Error), 3u) << "the empty path is no error";
  EXPECT_TRUE(log.Contains("sound pool: cannot load '../outside.txt': it leaves the raw-assets"));
  // A failed load still hands out an id, so only its missing clip and a Play of 0 tell it from a
  // good one.
  for (int id : {empty, missing, broken, outside}) {
    EXPECT_NE(id, 0);
    EXPECT_FALSE(pool->ClipOf(id));
    EXPECT_EQ(pool->Play(id, 1, -1, 1, 0, 1), 0);
  }
  EXPECT_EQ(pool->Play(999, 1, -1, 1, 0, 1), 0);
  EXPECT_TRUE(log.Contains("sound pool: play of the unknown file id 999", LogLevel::Warning));

  // An unloaded file plays no more; its stream runs on.
  const int stream = pool->Play(hit, 1, -1, 1, 0, 1);
  EXPECT_TRUE(pool->Unload(hit));
  EXPECT_FALSE(pool->Unload(hit));
  EXPECT_EQ(pool->Play(hit, 1, -1, 1, 0, 1), 0);
  EXPECT_GE(pool->StreamVolume(stream), 0);
}

TEST_F(SoundPoolTest, ThePoolStopsItsStreamsWhenItGoes) {
  pool->Play(hit, 1, -1, 1, -1, 1);
  pool->Play(click, 1, -1, 1, 0, 1);
  // Started on the audio system directly, so it is no stream of the pool and must be the one voice
  // of three left.
  VoiceSettings other;
  Audio().StartVoice(pool->ClipOf(hit), other);
  pool.reset();
  EXPECT_EQ(Audio().Voices().size(), 1u) << "voices of others play on";
  rt->Step();
}

}  // namespace
}  // namespace engine
