/*
 * Decodes WAV and Ogg Vorbis data into clips and checks their name, length, channels, rate and
 * samples. Clips come either from the runtime's resources, by a path without extension, or
 * straight from bytes through AudioClip::Decode. Data that cannot be decoded answers null and logs
 * an error, while a missing resource answers null without one. The Ogg test encodes its own file
 * in a temporary folder and moves the resource root there before loading.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/audio/register.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"

namespace engine {
namespace {

namespace stdfs = std::filesystem;

const stdfs::path kAudioFixtures = stdfs::path(LONGSHOT_FIXTURES_DIR) / "audio";

// Gives the running test an empty folder named after its suite, its name and the process id. The
// caller removes it when done.
stdfs::path MakeTempDir() {
  auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps two checkouts testing at once out of each other's folders.
  std::string name = std::string("longshot-") + test->test_suite_name() + "-" + test->name() + "-" +
                     std::to_string(getpid());
  // Parameterised tests have slashes in their names, which would otherwise turn one folder into
  // nested ones.
  std::replace(name.begin(), name.end(), '/', '_');
  auto dir = stdfs::temp_directory_path() / name;
  // A run that ended early may have left files under the same name, so the folder is emptied
  // before use.
  stdfs::remove_all(dir);
  stdfs::create_directories(dir);
  return dir;
}

// OGG Vorbis has no writer in python's standard library, so the test encodes its own.
bool WriteOgg(const stdfs::path& file, double seconds, int channels, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (out == nullptr) return false;
  // Rounds to whole frames: 0.75 s at 22050 Hz is 16537.5, which becomes 16538 frames. The clip is
  // then about 0.00002 s too long, well within the test's tolerance.
  const int frames = static_cast<int>(std::lround(seconds * rate));
  // Samples are interleaved, with channel c of frame i at i * channels + c. The write below counts
  // frames, not single samples.
  std::vector<float> pcm(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) pcm[i * channels + c] = 0.3f * std::sin(i * 0.05f);
  sf_writef_float(out, pcm.data(), frames);
  // Closing finishes the file, so its result is part of whether the write succeeded.
  return sf_close(out) == 0;
}

// A file that cannot be opened yields an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class AudioClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RuntimeOptions o;
    o.contentDir = kAudioFixtures;
    o.clock = std::make_shared<ManualClock>();
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
    engine::RegisterAudioComponents(rt->Types());
    engine::RegisterAudioResources(*rt);
    RegisterAudioResources(*rt);
  }
  std::unique_ptr<Runtime> rt;
};

TEST_F(AudioClipTest, WavResourcesLoadWithTheirFactsAndAreCached) {
  struct Case {
    const char* path;
    const char* name;
    float length;
    int channels;
    int frequency;
  };
  for (const Case& c : {Case{"Sounds/Tone", "Tone", 0.5f, 1, 8000},
                        Case{"Sounds/Stereo", "Stereo", 0.25f, 2, 11025}}) {
    SCOPED_TRACE(c.path);
    auto clip = rt->GetResources().Load<AudioClip>(c.path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetName(), c.name);
    EXPECT_NEAR(clip->GetLength(), c.length, 1e-4);
    EXPECT_EQ(clip->GetChannels(), c.channels);
    EXPECT_EQ(clip->GetFrequency(), c.frequency);
    // GetSamples counts frames, whatever the number of channels. Stereo has 0.25 * 11025 =
    // 2756.25, rounded to 2756 frames, and so 5512 values in its PCM data.
    EXPECT_EQ(clip->GetSamples(), std::lround(c.length * c.frequency));
    EXPECT_EQ(clip->GetPcm().size(), static_cast<size_t>(clip->GetSamples() * c.channels));
    EXPECT_TRUE(std::any_of(clip->GetPcm().begin(), clip->GetPcm().end(), [](int16_t s) {
      return std::abs(s) > 10000;
    })) << "the tone's samples were decoded";
    // The same pointer comes back, so the second load did not decode the file again.
    EXPECT_EQ(rt->GetResources().Load<AudioClip>(c.path), clip);
  }
}

TEST_F(AudioClipTest, UndecodableOrMissingFilesAnswerNullAndTheBadFileIsLoggedOnce) {
  LogCapture log;
  EXPECT_FALSE(rt->GetResources().Load<AudioClip>("Sounds/Broken"));
  EXPECT_FALSE(rt->GetResources().Load<AudioClip>("Sounds/Broken"));
  auto errors = log.Texts(LogLevel::Error);
  // Two loads but one error: the failure is remembered for the resource path. Decode, called
  // directly further down, logs on each of its two calls.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Broken.wav"), std::string::npos) << errors[0];

  log.Clear();
  EXPECT_FALSE(rt->GetResources().Load<AudioClip>("Sounds/Missing"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "a missing resource is not an error";

  auto garbage = ReadBytes(kAudioFixtures / "resources/Sounds/Broken.wav");
  EXPECT_FALSE(AudioClip::Decode(garbage, "garbage"));
  EXPECT_FALSE(AudioClip::Decode({}, "empty"));
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(AudioClipTest, OggLoadsFromResourcesFilesAndBytes) {
  stdfs::path dir = MakeTempDir();
  stdfs::create_directories(dir / "Sounds");
  ASSERT_TRUE(WriteOgg(dir / "Sounds/Loop.ogg", 0.75, 2, 22050));
  // The root stands in for the resources folder itself, so Sounds/Loop is looked up directly under
  // dir.
  rt->GetResources().SetRoot(dir);

  auto fromResources = rt->GetResources().Load<AudioClip>("Sounds/Loop");
  auto fromBytes = AudioClip::Decode(ReadBytes(dir / "Sounds/Loop.ogg"), "Loop");
  for (const auto& clip : {fromResources, fromBytes}) {
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetName(), "Loop");
    EXPECT_EQ(clip->GetChannels(), 2);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_NEAR(clip->GetLength(), 0.75f, 1e-3);
  }
  EXPECT_EQ(fromResources->GetSourceFile(), dir / "Sounds/Loop.ogg");
  EXPECT_TRUE(fromBytes->GetSourceFile().empty());
  stdfs::remove_all(dir);
}

}  // namespace
}  // namespace engine
