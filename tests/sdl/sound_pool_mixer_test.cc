// The sound pool's streams are heard in the window: the mixer mirrors them like
// any other voice, one channel per overlapping stream.
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/core/runtime.h"
#include "platform/register_engine.h"
#include "platform/sdk/sound_pool.h"
#include "platform/sdl/sdl_audio.h"

namespace engine {
namespace {

// The dummy audio driver for one test, the old choice put back afterwards.
struct DummyDriver {
  DummyDriver() {
    // Copied at once, since the setenv below may overwrite the text behind the pointer.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous = old;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  ~DummyDriver() {
    if (previous.empty())
      unsetenv("SDL_AUDIODRIVER");
    else
      setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
  }
  // Stays empty when the variable was not set, and the destructor then removes it.
  std::string previous;
};

TEST(SoundPoolMixer, OverlappingStreamsPlayOnChannelsOfTheirOwnAtTheirVolumes) {
  // Declared before the mixer, so the driver setting outlasts the device.
  DummyDriver driver;
  RuntimeOptions o;
  o.contentDir = std::string(LONGSHOT_FIXTURES_DIR) + "/sound";
  o.clock = std::make_shared<ManualClock>(1.0 / 60);
  o.readBuildList = false;
  Runtime rt(std::move(o));
  RegisterEngineComponents(rt);
  SdlAudio mixer;
  if (!mixer.Open()) GTEST_SKIP() << "SDL2_mixer opens no device, not even the dummy driver";
  auto& audio = rt.Service<AudioSystem>();
  {
    // The inner block ends the pool while the runtime and the mixer live on, so the last sync can
    // show what its destruction does to the stream still playing.
    SoundPool pool(rt, 4);
    const int file = pool.Load("Sounds/Music.wav");
    const int a = pool.Play(file, 1, -1, 1, 0, 1);
    const int b = pool.Play(file, 0.5f, -1, 1, 0, 1);
    // Zero is no stream, so both plays must have succeeded before channels are compared.
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    rt.Step();
    mixer.Sync(audio);

    std::vector<int> channels;
    // The checks below count on the voices being listed in the order they were started: first `a`,
    // then `b`.
    for (const AudioVoice& v : audio.Voices()) channels.push_back(mixer.ChannelOf(v.id));
    ASSERT_EQ(channels.size(), 2u);
    ASSERT_GE(channels[0], 0);
    ASSERT_GE(channels[1], 0);
    EXPECT_NE(channels[0], channels[1]);
    EXPECT_EQ(Mix_Playing(-1), 2);
    EXPECT_EQ(Mix_Volume(channels[0], -1), MIX_MAX_VOLUME);
    // Volume 0.5 of the mixer's 128 is 64.
    EXPECT_EQ(Mix_Volume(channels[1], -1), MIX_MAX_VOLUME / 2);

    pool.Stop(a);
    mixer.Sync(audio);
    EXPECT_EQ(Mix_Playing(channels[0]), 0);
    EXPECT_EQ(Mix_Playing(channels[1]), 1);
  }
  // Channels change only in a sync, so `b` is halted here and not when the pool goes.
  mixer.Sync(audio);
  EXPECT_EQ(Mix_Playing(-1), 0) << "the pool's streams end with it";
}

}  // namespace
}  // namespace engine
