/*
 * Starts voices on the engine's AudioSystem and checks through SDL2_mixer's own state what
 * SdlAudio makes of them. Changes made on `audio_` reach the mixer only at the next Sync(), so the
 * tests change, sync, then read channels, volumes and chunks; suspending acts at once. Two clocks
 * are in play: the engine's moves only when Frames() steps it, while the device plays on in real
 * time on its own thread, so anything the device must do is waited for. The last test leaves the
 * fixture aside, because it needs a device that fails to open.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/register_engine.h"

namespace engine::test {
namespace {

// Sets an environment variable for a scope and puts the old value back.
class EnvGuard {
 public:
  // Keeps the name pointer without copying it, so the name must outlive the guard, as a string
  // literal does.
  EnvGuard(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv, which may overwrite the storage getenv points into.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvGuard() {
    // An empty optional means the variable was not set at all, which differs from being set to an
    // empty string.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Waits, within a bound, for something the mixer thread does.
template <typename F>
bool WaitFor(F done) {
  // 500 rounds of 10 ms give up after about five seconds; the check after the loop counts what
  // happened during the last sleep.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The engine's voices mirrored onto SDL2_mixer on the dummy driver, read back
// through the mixer's own state.
class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeOptions o;
    o.clock = clock_;
    o.readBuildList = false;
    rt_ = std::make_unique<Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt_);
    audio_ = &rt_->Service<AudioSystem>();
    // A device that won't open skips the test instead of failing it.
    if (!mixer_.Open()) GTEST_SKIP() << "SDL2_mixer opens no device, not even the dummy driver";
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    ASSERT_EQ(rate, mixer_.SampleRate());
    // Bits per sample over 8, times channels: 16-bit stereo gives 16 / 8 * 2 = 4 bytes a frame.
    frameBytes_ = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    s16Stereo_ = format == AUDIO_S16SYS && channels == 2;
  }
  void TearDown() override { Mix_SetPostMix(nullptr, nullptr); }

  // A clip holding one level throughout, at the device's rate unless told otherwise.
  std::shared_ptr<AudioClip> Level(int16_t level, double seconds, int rate = 0, int channels = 1) {
    // At the device's own rate one clip frame matches one device frame, which keeps the expected
    // lengths simple.
    if (rate == 0) rate = mixer_.SampleRate();
    const auto frames = static_cast<size_t>(seconds * rate);
    return std::make_shared<AudioClip>("level", channels, rate,
                                       std::vector<int16_t>(frames * channels, level));
  }
  void Sync() { mixer_.Sync(*audio_); }
  // Steps the engine 1/60 s at a time with a sync after each step, so 30 frames are half a second
  // of engine time however little real time passes.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      rt_->Step();
      Sync();
    }
  }
  // A voice without a channel gives -1.
  int Channel(uint32_t id) const { return mixer_.ChannelOf(id); }
  Mix_Chunk* Chunk(uint32_t id) const {
    int c = Channel(id);
    return c >= 0 ? Mix_GetChunk(c) : nullptr;
  }
  // Device frames the voice's chunk holds.
  double ChunkFrames(uint32_t id) const {
    Mix_Chunk* chunk = Chunk(id);
    // `alen` counts bytes. A missing chunk gives -1, which is near no expected length, so the
    // check fails cleanly.
    return chunk ? static_cast<double>(chunk->alen) / frameBytes_ : -1;
  }
  // The left sample of one frame of the voice's chunk.
  int SampleAt(uint32_t id, size_t frame) const {
    Mix_Chunk* chunk = Chunk(id);
    // -100000 lies outside the 16-bit range, so a missing chunk or a frame past its end can't pass
    // for a sample. Callers check `s16Stereo_` first, since the read takes two bytes as one
    // sample.
    if (!chunk || (frame + 1) * frameBytes_ > chunk->alen) return -100000;
    int16_t s;
    std::memcpy(&s, chunk->abuf + frame * frameBytes_, sizeof s);
    return s;
  }

  // Declared first so that the driver is chosen before the mixer opens, and put back only after
  // `mixer_` is destroyed.
  EnvGuard driver_{"SDL_AUDIODRIVER", "dummy"};
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(1.0 / 60);
  std::unique_ptr<Runtime> rt_;
  // Borrowed from `rt_`, which owns the service.
  AudioSystem* audio_ = nullptr;
  SdlAudio mixer_;
  size_t frameBytes_ = 4;
  bool s16Stereo_ = false;
};

// The mixer's full volume is 128, so the expected figures are 128 times the product of the voice's
// volume, its scale and the global volume.
TEST_F(SdlAudioTest, OverlappingVoicesEachGetAChannelAtTheirOutputVolume) {
  auto clip = Level(1000, 10);
  VoiceSettings music;
  music.volume = 0.25f;
  music.loop = true;
  const uint32_t musicId = audio_->StartVoice(clip, music);
  VoiceSettings shot;
  shot.scale = 0.5f;
  shot.oneShot = true;
  // More one-shots of one clip than the mixer starts with channels.
  std::vector<uint32_t> shots;
  for (int i = 0; i < SdlAudio::kInitialChannels + 4; ++i)
    shots.push_back(audio_->StartVoice(clip, shot));
  Sync();

  EXPECT_EQ(mixer_.VoiceCount(), shots.size() + 1);
  // An argument of -1 only asks how many channels there are; the pool must have grown past its
  // initial size.
  EXPECT_GE(Mix_AllocateChannels(-1), static_cast<int>(shots.size() + 1));
  EXPECT_EQ(Mix_Playing(-1), static_cast<int>(shots.size() + 1));
  std::vector<int> used;
  for (uint32_t id : shots) {
    int c = Channel(id);
    ASSERT_GE(c, 0);
    EXPECT_EQ(std::count(used.begin(), used.end(), c), 0) << "channel " << c << " shared";
    used.push_back(c);
    // 128 * 0.5 = 64; the -1 reads the volume without setting it.
    EXPECT_EQ(Mix_Volume(c, -1), 64);
  }
  const int musicChannel = Channel(musicId);
  EXPECT_EQ(Mix_Volume(musicChannel, -1), 32);

  audio_->SetVolume(0.5f);
  audio_->SetVoiceMuted(shots[0], true);
  Sync();
  // 128 * 0.25 * 0.5 = 16 for the music; an unmuted shot comes to 128 * 0.5 * 0.5 = 32.
  EXPECT_EQ(Mix_Volume(musicChannel, -1), 16);
  EXPECT_EQ(Mix_Volume(Channel(shots[0]), -1), 0);
  EXPECT_EQ(Mix_Volume(Channel(shots[1]), -1), 32);
}

TEST_F(SdlAudioTest, ALoopKeepsPlayingWhereAOneTimeSoundEnds) {
  // Short enough for the device to play out in real time while the test waits.
  auto clip = Level(1000, 0.05);
  VoiceSettings loop;
  loop.loop = true;
  const uint32_t looped = audio_->StartVoice(clip, loop);
  const uint32_t once = audio_->StartVoice(clip, {});
  Sync();  // the engine's clock stands still: both voices stay listed
  const int onceChannel = Channel(once);
  ASSERT_GE(onceChannel, 0);
  ASSERT_TRUE(WaitFor([&] { return !Mix_Playing(onceChannel); }))
      << "the dummy device never played the clip out";
  EXPECT_TRUE(Mix_Playing(Channel(looped)));
  // A played-out channel still belongs to its voice until the engine drops it.
  const uint32_t next = audio_->StartVoice(clip, {});
  Sync();
  EXPECT_NE(Channel(next), onceChannel);
}

TEST_F(SdlAudioTest, PausesGlobalPauseAndSuspendHoldChannelsStill) {
  auto clip = Level(1000, 10);
  const uint32_t a = audio_->StartVoice(clip, {});
  const uint32_t b = audio_->StartVoice(clip, {});
  Sync();
  const int ca = Channel(a), cb = Channel(b);
  ASSERT_GE(ca, 0);
  ASSERT_GE(cb, 0);
  // Reads the channels noted above, not the voices; the later checks on Channel() make sure that
  // the voices still sit on them.
  auto paused = [&] { return std::pair<bool, bool>(Mix_Paused(ca), Mix_Paused(cb)); };
  using P = std::pair<bool, bool>;
  EXPECT_EQ(paused(), P(false, false));

  audio_->SetVoicePaused(a, true);
  Sync();
  EXPECT_EQ(paused(), P(true, false));

  audio_->SetPaused(true);
  Sync();
  EXPECT_EQ(paused(), P(true, true));
  audio_->SetPaused(false);
  Sync();
  EXPECT_EQ(paused(), P(true, false));

  // Takes effect without a Sync().
  mixer_.SetSuspended(true);
  EXPECT_EQ(paused(), P(true, true));
  Sync();  // the engine's own state changes nothing while suspended
  EXPECT_EQ(paused(), P(true, true));
  mixer_.SetSuspended(false);
  EXPECT_EQ(paused(), P(true, false)) << "the engine's pause outlives the suspension";

  audio_->SetVoicePaused(a, false);
  audio_->SetVoicePitch(b, 0);  // holds still
  Sync();
  EXPECT_EQ(paused(), P(false, true));
  EXPECT_EQ(Channel(a), ca);
  EXPECT_EQ(Channel(b), cb);

  // A voice begun during a pause waits for it to end.
  audio_->SetPaused(true);
  const uint32_t late = audio_->StartVoice(clip, {});
  Sync();
  EXPECT_EQ(Channel(late), -1);
  // The waiting voice is counted although it has no channel yet.
  EXPECT_EQ(mixer_.VoiceCount(), 3u);
  audio_->SetPaused(false);
  Sync();
  ASSERT_GE(Channel(late), 0);
  EXPECT_TRUE(Mix_Playing(Channel(late)));
  EXPECT_FALSE(Mix_Paused(Channel(late)));
}

TEST_F(SdlAudioTest, DroppedVoicesAreHaltedAndFreeTheirChannels) {
  auto clip = Level(1000, 10);
  VoiceSettings owned;
  owned.ownerId = 7;
  const uint32_t a = audio_->StartVoice(clip, {});
  const uint32_t b = audio_->StartVoice(clip, owned);
  VoiceSettings nearEnd;
  // Half a second is left of the ten, and the 40 frames below run 40 / 60 = 0.67 s.
  nearEnd.startPosition = 9.5;
  const uint32_t c = audio_->StartVoice(clip, nearEnd);
  Sync();
  // Noted now, because Channel() gives -1 once the voices are dropped.
  const int cb = Channel(b), cc = Channel(c);

  audio_->StopOwner(7);
  Frames(40);  // the engine plays `c` to its end before the device could
  EXPECT_EQ(Channel(b), -1);
  EXPECT_EQ(Channel(c), -1);
  EXPECT_FALSE(Mix_Playing(cb));
  EXPECT_FALSE(Mix_Playing(cc));
  EXPECT_TRUE(Mix_Playing(Channel(a)));
  EXPECT_EQ(mixer_.VoiceCount(), 1u);

  const uint32_t d = audio_->StartVoice(clip, {});
  Sync();
  EXPECT_TRUE(Channel(d) == cb || Channel(d) == cc) << "a freed channel is used again";
}

TEST_F(SdlAudioTest, VoicesStartAtTheEnginePositionAndFollowSeeks) {
  const double rate = mixer_.SampleRate();
  // Ten milliseconds of device frames.
  const double tolerance = rate / 100;
  auto clip = Level(1000, 10);
  VoiceSettings late;
  late.startPosition = 5;
  const uint32_t id = audio_->StartVoice(clip, late);
  Sync();
  const int channel = Channel(id);
  // The chunk holds only what is left to play: 10 - 5 = 5 seconds.
  EXPECT_NEAR(ChunkFrames(id), 5 * rate, tolerance);

  // Running on, and moving by less than a quarter second, is no seek.
  const Uint8* start = Chunk(id)->abuf;
  Frames(30);
  audio_->SeekVoice(id, audio_->VoicePosition(id) + 0.2);
  Sync();
  // The same buffer address shows that the voice was not restarted on a new chunk.
  EXPECT_EQ(Chunk(id)->abuf, start);

  audio_->SeekVoice(id, 1);
  Sync();
  EXPECT_EQ(Channel(id), channel);
  EXPECT_NEAR(ChunkFrames(id), 9 * rate, tolerance);
  EXPECT_TRUE(Mix_Playing(channel));

  // A seek while paused starts there on resume.
  audio_->SetVoicePaused(id, true);
  Sync();
  audio_->SeekVoice(id, 2);
  Sync();
  // Mix_Playing also counts paused channels, so false means that the old chunk was halted, not
  // just held.
  EXPECT_FALSE(Mix_Playing(channel));
  audio_->SetVoicePaused(id, false);
  Sync();
  ASSERT_GE(Channel(id), 0);
  EXPECT_NEAR(ChunkFrames(id), 8 * rate, tolerance);
}

TEST_F(SdlAudioTest, ALoopStartedPartWayPlaysOnIntoItsStart) {
  if (!s16Stereo_) GTEST_SKIP() << "the device format is not 16-bit stereo";
  const int rate = mixer_.SampleRate();
  // First half 1000, second half 3000.
  std::vector<int16_t> pcm(static_cast<size_t>(rate) * 2, 1000);
  // The clip is mono, so sample index `rate` is exactly one second in.
  std::fill(pcm.begin() + rate, pcm.end(), int16_t(3000));
  auto clip = std::make_shared<AudioClip>("halves", 1, rate, pcm);
  VoiceSettings loop;
  loop.loop = true;
  loop.startPosition = 1.5;
  const uint32_t id = audio_->StartVoice(clip, loop);
  Sync();
  // A loop's chunk holds the whole two seconds, turned to begin at 1.5 s.
  EXPECT_NEAR(ChunkFrames(id), 2.0 * rate, rate / 100.0);
  // From 1.5 s half a second remains before the clip's start comes round, hence rate / 2 frames.
  // The samples are read 16 frames to either side of that join.
  const size_t wrap = static_cast<size_t>(rate / 2);
  EXPECT_EQ(SampleAt(id, 0), 3000);
  EXPECT_EQ(SampleAt(id, wrap - 16), 3000);
  EXPECT_EQ(SampleAt(id, wrap + 16), 1000);

  // Leaving the loop plays the rest of the clip once.
  audio_->SetVoiceLoop(id, false);
  Sync();
  // The engine's clock has not moved, so 2 - 1.5 = 0.5 s is left.
  EXPECT_NEAR(ChunkFrames(id), 0.5 * rate, rate / 100.0);
}

TEST_F(SdlAudioTest, ClipsAreConvertedToTheDeviceRateAtTheirPitch) {
  const int rate = mixer_.SampleRate();
  struct Case {
    int clipRate;
    float pitch;
    // Length follows pitch, not clip rate: pitch 2 halves it, while a clip at half the device rate
    // still lasts one second. Pitch 100 is held to kMaxPitch.
    double seconds;  // of device frames for one second of clip
  };
  // clang-format off
  const Case cases[] = {
      {rate, 1, 1},
      {rate / 2, 1, 1},
      {rate, 2, 0.5},
      {rate, 0.5f, 2},
      {22050, 1, 1},
      {rate, 100, 1.0 / SdlAudio::kMaxPitch},
  };
  // clang-format on
  for (const Case& c : cases) {
    VoiceSettings s;
    s.pitch = c.pitch;
    const uint32_t id = audio_->StartVoice(Level(1000, 1, c.clipRate), s);
    Sync();
    EXPECT_NEAR(ChunkFrames(id), c.seconds * rate, rate / 200.0)
        << "clip at " << c.clipRate << " Hz, pitch " << c.pitch;
    audio_->StopVoice(id);
  }

  // A pitch change restarts the voice on the clip converted anew.
  const uint32_t id = audio_->StartVoice(Level(1000, 1), {});
  Sync();
  audio_->SetVoicePitch(id, 2);
  Sync();
  EXPECT_NEAR(ChunkFrames(id), 0.5 * rate, rate / 200.0);
  EXPECT_TRUE(Mix_Playing(Channel(id)));
}

TEST_F(SdlAudioTest, ANewClipNeverPlaysAFreedClipsConversion) {
  if (!s16Stereo_) GTEST_SKIP() << "the device format is not 16-bit stereo";
  for (int16_t level : {1000, 2000, 3000}) {
    // Each clip is let go before the next is made, so a new one may land at an old address; a
    // conversion looked up by address alone would then give the earlier level.
    auto clip = Level(level, 1);
    const uint32_t id = audio_->StartVoice(clip, {});
    Sync();
    EXPECT_EQ(SampleAt(id, 0), level);
    audio_->StopVoice(id);
    Sync();
  }
}

// Mixed output, read after the mixer is done: the largest sample of each buffer.
struct Peak {
  // Written on the mixer's thread and read by the test, hence atomic.
  std::atomic<int> peak{0};
  std::atomic<int> buffers{0};
  static void Capture(void* self, Uint8* stream, int len) {
    auto* p = static_cast<Peak*>(self);
    int peak = 0;
    for (int i = 0; i + 1 < len; i += 2) {
      int16_t s;
      std::memcpy(&s, stream + i, 2);
      // Widened to int first, since the absolute value of -32768 doesn't fit 16 bits.
      peak = std::max(peak, std::abs(int(s)));
    }
    // Stored before the count goes up, so whoever sees the new count also sees this peak or a
    // later one.
    p->peak = peak;
    ++p->buffers;
  }
  // The peak of a buffer mixed wholly after this call.
  int Next() {
    const int seen = buffers;
    // The next buffer to finish may have been begun before the call, so two are awaited: with 10
    // seen, the 11th may be partly old but the 12th is not. A timeout gives -1, distinct from
    // silence's 0.
    if (!WaitFor([&] { return buffers >= seen + 2; })) return -1;
    return peak;
  }
};

TEST_F(SdlAudioTest, TheMixedOutputSoundsAtTheOutputVolume) {
  if (!s16Stereo_) GTEST_SKIP() << "the device format is not 16-bit stereo";
  Peak probe;
  Mix_SetPostMix(&Peak::Capture, &probe);
  VoiceSettings half;
  half.volume = 0.5f;
  half.loop = true;
  audio_->StartVoice(Level(16000, 1), half);
  Sync();
  // 16000 at half volume is 8000, with a little room for rounding.
  EXPECT_NEAR(probe.Next(), 8000, 64);

  audio_->SetPaused(true);
  Sync();
  EXPECT_EQ(probe.Next(), 0);
  audio_->SetPaused(false);
  Sync();
  mixer_.SetSuspended(true);
  EXPECT_EQ(probe.Next(), 0);
  mixer_.SetSuspended(false);
  EXPECT_NEAR(probe.Next(), 8000, 64);
}

TEST_F(SdlAudioTest, ASecondPlayerLeavesTheOpenMixerAlone) {
  {
    // The inner scope also destroys the second player, so the checks after it show that neither
    // its failed Open() nor its end disturbs the first.
    LogCapture log;
    SdlAudio other;
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  }
  const uint32_t id = audio_->StartVoice(Level(1000, 10), {});
  Sync();
  ASSERT_GE(Channel(id), 0);
  EXPECT_TRUE(Mix_Playing(Channel(id)));
}

TEST(SdlAudioDevice, NoDeviceLogsOneLineAndTheGameRunsSilent) {
  EnvGuard driver("SDL_AUDIODRIVER", "no-such-driver");
  LogCapture log;
  SdlAudio audio;
  EXPECT_FALSE(audio.Open());
  EXPECT_FALSE(audio.IsOpen());
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Info) << "no sound device is a fact, not a fault";
  // rfind from position 0 matches only at the start, so the reason after the bracket is left open.
  EXPECT_EQ(lines[0].text.rfind("audio: no sound device, so the game runs silent (", 0), 0u)
      << lines[0].text;

  RuntimeOptions o;
  o.clock = std::make_shared<ManualClock>();
  o.readBuildList = false;
  Runtime rt(std::move(o));
  engine::RegisterEngineComponents(rt);
  auto& engineAudio = rt.Service<AudioSystem>();
  engineAudio.StartVoice(AudioClip::Silence("quiet", 1), {});
  // With no device open, syncing a live voice and suspending must neither take up a voice nor log
  // another line.
  audio.Sync(engineAudio);
  audio.SetSuspended(true);
  EXPECT_EQ(audio.VoiceCount(), 0u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace engine::test
