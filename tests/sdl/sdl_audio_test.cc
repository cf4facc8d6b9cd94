#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"

namespace engine::test {
namespace {

// Mixes without a device: the engine's voices, mirrored by Sync, mixed by Mix.
class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeOptions o;
    o.clock = clock_;
    o.readBuildList = false;
    rt_ = std::make_unique<Runtime>(std::move(o));
    audio_ = &rt_->Service<AudioSystem>();
  }
  // A mono clip at the mixer's rate holding one level, so every output frame equals it × gain.
  static std::shared_ptr<AudioClip> Level(int16_t level, int frames, int channels = 1) {
    return std::make_shared<AudioClip>("level", channels, SdlAudio::kDefaultRate,
                                       std::vector<int16_t>(size_t(frames) * channels, level));
  }
  std::vector<float> Mixed(int frames) {
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    mixer_.Sync(*audio_);
    mixer_.Mix(out.data(), frames);
    return out;
  }

  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(1.0 / 60);
  std::unique_ptr<Runtime> rt_;
  AudioSystem* audio_ = nullptr;
  SdlAudio mixer_;
};

TEST_F(SdlAudioTest, VoicesSoundAtTheirOutputVolumeAndAddUp) {
  VoiceSettings half;
  half.volume = 0.5f;
  audio_->StartVoice(Level(16384, 48000), half);  // 0.5 × 0.5
  VoiceSettings oneShot;
  oneShot.volume = 0.5f;
  oneShot.scale = 0.5f;
  oneShot.oneShot = true;
  audio_->StartVoice(Level(8192, 48000, 2), oneShot);  // 0.25 × 0.25
  auto out = Mixed(64);
  EXPECT_NEAR(out[0], 0.25f + 0.0625f, 1e-4);
  EXPECT_NEAR(out[1], 0.25f + 0.0625f, 1e-4);  // mono goes to both sides
  EXPECT_NEAR(out[127], 0.25f + 0.0625f, 1e-4);

  audio_->SetVolume(0.5f);
  out = Mixed(4);
  EXPECT_NEAR(out[0], (0.25f + 0.0625f) * 0.5f, 1e-4);
}

TEST_F(SdlAudioTest, PauseStopMuteAndGlobalPauseFollowTheEngine) {
  uint32_t id = audio_->StartVoice(Level(16384, 48000), {});
  ASSERT_NE(id, 0u);
  EXPECT_NEAR(Mixed(4)[0], 0.5f, 1e-4);

  audio_->SetVoicePaused(id, true);
  EXPECT_EQ(Mixed(4)[0], 0.0f);
  audio_->SetVoicePaused(id, false);
  EXPECT_NEAR(Mixed(4)[0], 0.5f, 1e-4);

  audio_->SetVoiceMuted(id, true);
  EXPECT_EQ(Mixed(4)[0], 0.0f);
  audio_->SetVoiceMuted(id, false);

  audio_->SetPaused(true);
  EXPECT_EQ(Mixed(4)[0], 0.0f);
  audio_->SetPaused(false);

  mixer_.SetSuspended(true);
  EXPECT_EQ(Mixed(4)[0], 0.0f);
  mixer_.SetSuspended(false);

  audio_->StopVoice(id);
  EXPECT_EQ(Mixed(4)[0], 0.0f);
  EXPECT_EQ(mixer_.VoiceCount(), 0u);
}

TEST_F(SdlAudioTest, AOneTimeSoundEndsAndALoopWraps) {
  uint32_t once = audio_->StartVoice(Level(16384, 10), {});
  auto out = Mixed(20);
  EXPECT_NEAR(out[2 * 9], 0.5f, 1e-4);
  EXPECT_EQ(out[2 * 10], 0.0f);
  EXPECT_EQ(out[2 * 19], 0.0f);
  audio_->StopVoice(once);

  VoiceSettings loop;
  loop.loop = true;
  audio_->StartVoice(Level(16384, 10), loop);
  out = Mixed(35);
  for (int i : {0, 9, 10, 25, 34}) EXPECT_NEAR(out[2 * i], 0.5f, 1e-4) << "frame " << i;
}

TEST_F(SdlAudioTest, AVoiceStartsWhereTheEngineSaysAndFollowsASeek) {
  // Two halves: silence, then a level; the voice starts in the second half.
  std::vector<int16_t> pcm(48000, 0);
  std::fill(pcm.begin() + 24000, pcm.end(), int16_t(16384));
  auto clip = std::make_shared<AudioClip>("halves", 1, SdlAudio::kDefaultRate, pcm);
  VoiceSettings late;
  late.startPosition = 0.75;
  uint32_t id = audio_->StartVoice(clip, late);
  EXPECT_NEAR(Mixed(4)[0], 0.5f, 1e-4);

  audio_->SeekVoice(id, 0.1);
  EXPECT_EQ(Mixed(4)[0], 0.0f);
}

TEST_F(SdlAudioTest, ClipsAtOtherRatesAreResampled) {
  // A ramp at half the mixer's rate plays at its own speed: two output frames per clip frame.
  std::vector<int16_t> ramp = {0, 1000, 2000, 3000, 4000};
  auto clip = std::make_shared<AudioClip>("ramp", 1, SdlAudio::kDefaultRate / 2, ramp);
  audio_->StartVoice(clip, {});
  auto out = Mixed(6);
  EXPECT_NEAR(out[2 * 1], 500 / 32768.0f, 1e-5);
  EXPECT_NEAR(out[2 * 4], 2000 / 32768.0f, 1e-5);
}

TEST_F(SdlAudioTest, LoudMixesAreClipped) {
  audio_->StartVoice(Level(30000, 100), {});
  audio_->StartVoice(Level(30000, 100), {});
  EXPECT_EQ(Mixed(4)[0], 1.0f);
}

TEST(SdlAudioDevice, TheDummyDriverOpensAndNoDriverLeavesTheGameSilent) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    SdlAudio audio;
    EXPECT_TRUE(audio.Open());
    EXPECT_GT(audio.SampleRate(), 0);
  }
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlAudio silent;
  EXPECT_FALSE(silent.Open());
  EXPECT_FALSE(silent.IsOpen());
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace engine::test
