/*
 * Plays small generated clips through the video player and checks which frame is on show by the
 * colour of its top half. The clock advances one frame time per step: the first step after a
 * source is set opens the clip and shows frame 0, and later steps move on from there. Since 1/16 s
 * is exact in binary, times can be compared for equality. The remaining tests cover containers,
 * unplayable and damaged files, changes of source, copies, and what the writer refuses.
 */
#include "platform/video/video_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/register.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/register.h"
#include "platform/video/register.h"
#include "platform/video/video_writer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The clip: 16 frames a second (a frame lasts exactly 1/16 s, as does each test frame);
// the top half of frame i has kPalette[i % 4], the bottom half is always kBottom.
constexpr int kWidth = 64, kHeight = 48, kRate = 16, kFrames = 12;
// Neighbouring frames differ by far more than the tolerance of Near, so a frame shown too early or
// too late is noticed. The colours repeat every four frames (3, 7 and 11 look alike), which is why
// most tests check the time as well.
const Color32 kPalette[] = {{220, 40, 40}, {40, 200, 60}, {50, 70, 220}, {230, 220, 50}};
const Color32 kBottom{90, 90, 90};

// Row 0 is the bottom of the picture, so rows 24 to 47 carry the changing colour and rows 0 to 23
// the fixed one.
std::vector<Color32> FramePixels(int index) {
  std::vector<Color32> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[static_cast<size_t>(y) * kWidth + x] =
          y >= kHeight / 2 ? kPalette[index % 4] : kBottom;
  return pixels;
}

bool WriteClip(const fs::path& file, VideoWriter::Codec codec = VideoWriter::Codec::Mpeg4) {
  VideoWriter writer;
  if (!writer.Open(file, kWidth, kHeight, kRate, codec)) return false;
  for (int i = 0; i < kFrames; ++i)
    if (!writer.WriteFrame(FramePixels(i))) return false;
  // Closing can fail too, so the clip counts as written only when this succeeds.
  return writer.Close();
}

// Lossy coding moves flat colours by a few steps at most.
::testing::AssertionResult Near(Color32 got, Color32 want) {
  // Alpha is outside the tolerance: a shown pixel must be fully opaque.
  auto close = [](int a, int b) { return std::abs(a - b) <= 12; };
  if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b) && got.a == 255)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a)
         << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
}

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests running side by side out of each other's
    // folders.
    dir = fs::temp_directory_path() /
          ("longshot_video_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    RuntimeOptions o;
    // Each step of the runtime lasts exactly one frame of the clip.
    o.clock = std::make_shared<ManualClock>(1.0 / kRate);
    o.readBuildList = false;
    rt = std::make_unique<Runtime>(std::move(o));
    RegisterRenderComponents(rt->Types());
    RegisterRenderResources(*rt);
    RegisterUiComponents(rt->Types());
    RegisterUiResources(*rt);
    RegisterVideoComponents(rt->Types());
    clip = dir / "clip.mp4";
    ASSERT_TRUE(WriteClip(clip));
  }
  void TearDown() override {
    // The runtime and its players go before the files they may have open.
    rt.reset();
    fs::remove_all(dir);
  }

  VideoPlayer* MakePlayer(bool withImage = true) {
    Entity* e = Entity::Create("Video", /*rect=*/true);
    if (withImage) e->AddComponent<RawImage>();
    auto* player = e->AddComponent<VideoPlayer>();
    // Off, so that playback starts only where a test calls Play; the test of copies turns it on
    // again.
    player->SetPlayOnAwake(false);
    return player;
  }

  // The colour of the top half of the frame shown.
  static Color32 Top(const VideoPlayer& p) { return p.GetTexture()->GetPixel32(kWidth / 2, 40); }
  // Rows 5 and 40 lie well away from the edge at row 24, where lossy coding mixes the two colours.
  // Both helpers need a clip that is already prepared, as there is no texture before that.
  static Color32 Bottom(const VideoPlayer& p) { return p.GetTexture()->GetPixel32(kWidth / 2, 5); }

  fs::path dir;
  fs::path clip;
  std::unique_ptr<Runtime> rt;
};

TEST_F(VideoPlayerTest, PlaysEachFrameOnTimeIntoTheRawImageAndEndsAtTheLast) {
  VideoPlayer* player = MakePlayer();
  player->SetSource(clip.string());
  player->Play();
  // Play only asks for playback; the file is opened in the next step.
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_EQ(player->GetTexture(), nullptr);

  rt->Step();
  ASSERT_TRUE(player->IsPrepared()) << player->ErrorText();
  Texture2D* texture = player->GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), kWidth);
  EXPECT_EQ(texture->GetHeight(), kHeight);
  EXPECT_EQ(player->GetEntity().GetComponent<RawImage>()->GetTexture(), texture);
  EXPECT_TRUE(Near(Top(*player), kPalette[0]));
  EXPECT_TRUE(Near(Bottom(*player), kBottom)) << "rows stored bottom-up";

  uint64_t version = texture->GetVersion();
  // The first step showed frame 0 at time 0, so five more reach frame 5, with the palette colour 5
  // % 4 = 1.
  for (int frame = 1; frame <= 5; ++frame) rt->Step();
  EXPECT_DOUBLE_EQ(player->GetTime(), 5.0 / kRate);
  EXPECT_TRUE(Near(Top(*player), kPalette[5 % 4]));
  EXPECT_EQ(texture->GetVersion(), version + 5) << "one upload per new frame";
  EXPECT_EQ(player->GetTexture(), texture) << "the same texture, refilled";

  // The bound of 40 ends the loop even if the player never stops; about six more steps are enough.
  for (int i = 0; i < 40 && player->IsPlaying(); ++i) rt->Step();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->DecodedFrameCount(), kFrames);
  // The time rests at the start of the last frame, 11/16 s, not at the clip's length of 12/16 s.
  EXPECT_DOUBLE_EQ(player->GetTime(), (kFrames - 1.0) / kRate);
  EXPECT_TRUE(Near(Top(*player), kPalette[(kFrames - 1) % 4])) << "the last frame stays";
  EXPECT_FALSE(player->HasError());

  // Played again after the end, it starts over.
  player->Play();
  // With the clip already open, Play shows frame 0 at once, without waiting for a step.
  EXPECT_TRUE(Near(Top(*player), kPalette[0]));
  EXPECT_TRUE(player->IsPlaying());
  rt->Step();
  EXPECT_TRUE(Near(Top(*player), kPalette[1]));
}

TEST_F(VideoPlayerTest, SpeedScalesPlaybackZeroHoldsTheFrameAndStopRewinds) {
  VideoPlayer* player = MakePlayer();
  player->SetSource(clip.string());
  player->Play();
  rt->Run(4);  // prepared, then frames 1 to 3
  ASSERT_TRUE(Near(Top(*player), kPalette[3]));

  player->SetPlaybackSpeed(0);
  int decoded = player->DecodedFrameCount();
  rt->Run(10);
  EXPECT_DOUBLE_EQ(player->GetTime(), 3.0 / kRate);
  EXPECT_TRUE(Near(Top(*player), kPalette[3]));
  EXPECT_EQ(player->DecodedFrameCount(), decoded);
  // Speed zero holds the frame but is not a pause: the player still counts as playing.
  EXPECT_TRUE(player->IsPlaying());

  player->SetPlaybackSpeed(2);
  // Two steps at double speed move four frames: 3 + 2 * 2 = 7.
  rt->Run(2);
  EXPECT_DOUBLE_EQ(player->GetTime(), 7.0 / kRate);
  EXPECT_TRUE(Near(Top(*player), kPalette[7 % 4]));

  player->SetPlaybackSpeed(-1);
  EXPECT_EQ(player->PlaybackSpeed(), 0.0f) << "no backwards playback";

  player->Pause();
  // The speed goes back to 1 while paused, so the time standing still can only be due to Pause.
  player->SetPlaybackSpeed(1);
  rt->Run(3);
  EXPECT_DOUBLE_EQ(player->GetTime(), 7.0 / kRate);

  // Stop shows the first frame immediately and keeps the clip open.
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_DOUBLE_EQ(player->GetTime(), 0);
  EXPECT_TRUE(Near(Top(*player), kPalette[0]));
  player->Play();
  // No step is spent on opening this time, so two steps reach frame 2.
  rt->Run(2);
  EXPECT_TRUE(Near(Top(*player), kPalette[2]));
}

TEST_F(VideoPlayerTest, ALoopingClipStartsOverAfterItsLastFrame) {
  VideoPlayer* player = MakePlayer();
  player->SetLooping(true);
  player->SetSource(clip.string());
  player->Play();
  rt->Step();
  // 15 steps after frame 0 in a clip of 12 frames: 15 - 12 = 3.
  rt->Run(kFrames + 3);  // through the last frame (11) and on to frame 3 of the next pass
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_DOUBLE_EQ(player->GetTime(), 3.0 / kRate);
  EXPECT_TRUE(Near(Top(*player), kPalette[3]));
  EXPECT_GT(player->DecodedFrameCount(), kFrames);

  // A long stall skips ahead, decoding a bounded number of frames in one update.
  int before = player->DecodedFrameCount();
  // Five seconds are 80 frames, more than six passes of the clip; decoding all of them in one
  // update would freeze the program.
  static_cast<ManualClock&>(rt->GetClock()).Advance(5.0);
  rt->Step();
  EXPECT_LE(player->DecodedFrameCount() - before, 10);
  EXPECT_FALSE(player->HasError());
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(VideoPlayerTest, ClipsInEachContainerAndCodecDecode) {
  struct Case {
    const char* file;
    VideoWriter::Codec codec;
  };
  for (Case c :
       {Case{"clip.mkv", VideoWriter::Codec::Mpeg4}, Case{"clip.avi", VideoWriter::Codec::Mpeg4},
        Case{"mjpeg.avi", VideoWriter::Codec::Mjpeg},
        Case{"mjpeg.mkv", VideoWriter::Codec::Mjpeg}}) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(WriteClip(dir / c.file, c.codec));
    // Players of the earlier cases stay in the runtime, so by the last case four of them are alive
    // together.
    VideoPlayer* player = MakePlayer(false);
    player->SetSource((dir / c.file).string());
    player->Play();
    // One step to open the clip, then frames 1 and 2.
    rt->Run(3);
    ASSERT_TRUE(player->IsPrepared()) << player->ErrorText();
    EXPECT_TRUE(Near(Top(*player), kPalette[2]));
    EXPECT_TRUE(Near(Bottom(*player), kBottom));
  }
}

TEST_F(VideoPlayerTest, FilesThatCannotPlayEndInAnErrorAndOneLogLine) {
  std::ifstream in(clip, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Creates the file and returns its absolute path, so building the table below also puts the
  // files on disk.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  fs::create_directories(dir / "folder.mp4");
  // A clip wider than the player takes (and still small on disk).
  {
    VideoWriter wide;
    // The player takes at most 4096 pixels a side. The writer's own limit is higher, but it
    // refuses odd widths, so 4098 is the next width it can write.
    ASSERT_TRUE(wide.Open(dir / "wide.avi", 4098, 16, kRate, VideoWriter::Codec::Mjpeg))
        << wide.ErrorText();
    ASSERT_TRUE(wide.WriteFrame(std::vector<Color32>(4098 * 16, kBottom)));
    ASSERT_TRUE(wide.Close());
  }
  struct Case {
    const char* what;
    std::string source;
    const char* reason;
  };
  // The table keeps pointers into this string, so it has to outlive the cases.
  const std::string notOpened = "not a video file FFmpeg can open";
  // Each reason is a part of the expected error text. The list and the concat source name a clip
  // that does play, and are still refused: the source must itself be one video file, given by an
  // absolute path.
  const Case cases[] = {
      {"a truncated file", write("truncated.mp4", bytes.substr(0, bytes.size() / 2)),
       notOpened.c_str()},
      {"a text file named .mp4", write("notes.mp4", std::string(2000, 'x') + "\nnot a video\n"),
       notOpened.c_str()},
      {"an HTML page", write("page.mp4", "<!DOCTYPE html><html><body>Not found</body></html>"),
       notOpened.c_str()},
      {"an empty file", write("empty.mp4", ""), notOpened.c_str()},
      {"a list naming other files",
       write("list.mp4", "ffconcat version 1.0\nfile '" + clip.string() + "'\n"),
       notOpened.c_str()},
      {"a picture too large", (dir / "wide.avi").string(), "larger than 4096x4096"},
      {"a missing file", (dir / "missing.mp4").string(), "no such file"},
      {"a folder", (dir / "folder.mp4").string(), "not a regular file"},
      {"a web address", "http://127.0.0.1:9/clip.mp4", "not an absolute path"},
      {"a concat source", "concat:" + clip.string() + "|" + clip.string(), "not an absolute path"},
      {"a file URL", "file:" + clip.string(), "not an absolute path"},
      {"a relative path", "clip.mp4", "not an absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture for each case, so the count of one line covers this source alone.
    LogCapture log;
    VideoPlayer* player = MakePlayer();
    player->SetSource(c.source);
    player->Play();
    // Some sources fail as soon as they are set and others only when a step opens them. The three
    // extra steps after this loop show that a failed source is not tried, or logged, again.
    for (int i = 0; i < 5 && !player->HasError(); ++i) rt->Step();
    rt->Run(3);
    EXPECT_TRUE(player->HasError());
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetTexture(), nullptr);
    EXPECT_EQ(player->GetEntity().GetComponent<RawImage>()->GetTexture(), nullptr);
    EXPECT_NE(player->ErrorText().find(c.source), std::string::npos) << player->ErrorText();
    EXPECT_NE(player->ErrorText().find(c.reason), std::string::npos) << player->ErrorText();
    // Warnings and errors are counted together, so a second message at either level fails the
    // test.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1u)
        << ::testing::PrintToString(log.Texts(LogLevel::Warning));
    EXPECT_TRUE(log.Contains("video: cannot play", LogLevel::Warning));
  }
}

// Damage inside the frames (a bad download, a bad disk): the player plays what it can or
// reports an error, and in either case comes to rest within a bounded number of updates.
TEST_F(VideoPlayerTest, ADamagedClipPlaysWhatItCanOrFailsAndComesToRest) {
  for (const char* name : {"damaged.mp4", "damaged.avi"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteClip(dir / name));
    std::string bytes;
    {
      // The block closes this stream before the same file is opened again for writing.
      std::ifstream in(dir / name, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every 5th byte of the middle fifth (frame data, clear of the headers), scrambled.
    for (size_t i = bytes.size() * 2 / 5; i < bytes.size() * 3 / 5; i += 5) bytes[i] ^= 0x5a;
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
    // Either ending is accepted, so the messages are captured but not checked.
    LogCapture quiet;
    VideoPlayer* player = MakePlayer();
    player->SetSource((dir / name).string());
    player->Play();
    int updates = 0;
    // The test on zero updates makes sure that at least one step runs, even if the player does not
    // report playing right after Play. A hundred steps are over eight times the clip's length.
    while (updates < 100 && !player->HasError() && (player->IsPlaying() || updates == 0)) {
      rt->Step();
      ++updates;
    }
    EXPECT_LT(updates, 100);
    EXPECT_FALSE(player->IsPlaying());
    if (!player->HasError()) {
      EXPECT_NE(player->GetTexture(), nullptr) << "what decoded stays shown";
    }
  }
}

TEST_F(VideoPlayerTest, ANewSourceReplacesTheClipAndAnEmptyOneClears) {
  VideoPlayer* player = MakePlayer();
  {
    LogCapture quiet;
    player->SetSource((dir / "missing.mp4").string());
  }
  // The missing file is reported by SetSource itself, before any step and without Play.
  ASSERT_TRUE(player->HasError());

  // The file arrives later (a finished download): setting the same source tries again.
  ASSERT_TRUE(WriteClip(dir / "missing.mp4"));
  player->SetSource((dir / "missing.mp4").string());
  EXPECT_FALSE(player->HasError());
  EXPECT_EQ(player->ErrorText(), "");
  // A step prepares the clip although Play was never called; opening does not depend on playback.
  rt->Step();
  ASSERT_TRUE(player->IsPrepared());
  Texture2D* first = player->GetTexture();
  player->SetSource((dir / "missing.mp4").string());
  EXPECT_EQ(player->GetTexture(), first) << "the same unchanged file plays on";

  // Replaced by another clip (downloaded again), the same source opens the new one.
  {
    VideoWriter writer;
    // Another size and length than the first clip, so the texture's width tells which of the two
    // is open.
    ASSERT_TRUE(writer.Open(dir / "missing.mp4", 32, 32, kRate));
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(writer.WriteFrame(std::vector<Color32>(32 * 32, kBottom)));
    ASSERT_TRUE(writer.Close());
  }
  player->SetSource((dir / "missing.mp4").string());
  // The file changed under the same path, so the old clip is let go at once and the new one waits
  // for the next step.
  EXPECT_FALSE(player->IsPrepared());
  rt->Step();
  ASSERT_TRUE(player->IsPrepared());
  EXPECT_EQ(player->GetTexture()->GetWidth(), 32);
  EXPECT_TRUE(Near(player->GetTexture()->GetPixel32(16, 16), kBottom));

  player->SetSource("");
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FALSE(player->HasError());
  EXPECT_EQ(player->GetTexture(), nullptr);
  EXPECT_EQ(player->GetEntity().GetComponent<RawImage>()->GetTexture(), nullptr);
  // Further steps must not bring the cleared clip back.
  rt->Run(2);
  EXPECT_FALSE(player->IsPrepared());
}

TEST_F(VideoPlayerTest, ACopyKeepsTheSettingsAndPlaysOnAwake) {
  VideoPlayer* original = MakePlayer(false);
  original->SetSource(clip.string());
  original->SetLooping(true);
  original->SetPlaybackSpeed(2);
  // Set only after the original has been added, so the original stays idle and just its copy
  // starts by itself.
  original->SetPlayOnAwake(true);
  Entity* copy = rt->Instantiate(original->GetEntity());
  auto* player = copy->GetComponent<VideoPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Source(), clip.string());
  EXPECT_TRUE(player->IsLooping());
  EXPECT_EQ(player->PlaybackSpeed(), 2.0f);
  EXPECT_TRUE(player->IsPlaying());
  rt->Run(2);
  EXPECT_TRUE(player->IsPrepared());
  // The first step opens the clip at time 0 and the second moves on by 1/16 s at double speed, to
  // 2/16 s.
  EXPECT_DOUBLE_EQ(player->GetTime(), 2.0 / kRate);
  EXPECT_NE(rt->Types().Find("VideoPlayer"), nullptr);
}

TEST(VideoWriterTest, RefusesSizesRatesAndFilesItCannotWrite) {
  fs::path dir = fs::temp_directory_path() / ("longshot_writer_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // One writer serves every attempt: a refused Open leaves it closed and ready for the next.
  VideoWriter writer;
  EXPECT_FALSE(writer.Open(dir / "a.mp4", 63, 48, 16));
  EXPECT_NE(writer.ErrorText().find("63x48"), std::string::npos);
  EXPECT_FALSE(writer.Open(dir / "a.mp4", 8194, 48, 16));
  EXPECT_FALSE(writer.Open(dir / "a.mp4", 64, 48, 0));
  EXPECT_FALSE(writer.Open(dir / "a.unknownext", 64, 48, 16));
  EXPECT_FALSE(writer.Open(dir / "no" / "such" / "folder.mp4", 64, 48, 16));
  EXPECT_FALSE(writer.IsOpen());
  ASSERT_TRUE(writer.Open(dir / "a.mp4", 64, 48, 16)) << writer.ErrorText();
  // A frame must hold exactly width times height pixels, here 64 * 48 = 3072. A wrong count fails
  // the write and also closes the writer.
  EXPECT_FALSE(writer.WriteFrame(std::vector<Color32>(10)));
  EXPECT_FALSE(writer.IsOpen());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
