/*
 * Requests files from the raw-assets folder through the same request type that web downloads use,
 * and checks when they finish, what they hand out and which addresses are turned away. Get and
 * GetAudioClip only queue a request; the next rt->Step() completes it, with either its data or an
 * error text, and resumes a task waiting for it. Disposing is the exception: it ends an unfinished
 * request on the spot.
 */
#include "platform/net/file_requests.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/register.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/raw_assets.h"
#include "tests/platform/net/net_fixture.h"

namespace engine {
namespace {

class FileRequestsTest : public test::NetTest {
 protected:
  FileRequests& Requests() { return rt->Service<FileRequests>(); }
  // Ends in a slash so that a relative path can be appended; by itself it names the folder, which
  // is one of the refused addresses below.
  std::string Raw() { return RawAssets::Path(*rt) + "/"; }
};

// A host whose task fetches one file and notes what it saw, and when.
class Fetcher : public Component {
 public:
  std::string url;
  std::shared_ptr<WebRequest> request;
  uint64_t sentFrame = 0, doneFrame = 0;

  Routine Fetch() {
    // Runs before the first suspension, so request is already set when StartTask returns. Keeping
    // it in a member lets the test read it after the task has ended.
    request = GetRuntime().Service<FileRequests>().Get(url);
    sentFrame = GetRuntime().GetTime().frameCount;
    co_await request;
    doneFrame = GetRuntime().GetTime().frameCount;
  }
};

TEST_F(FileRequestsTest, ARequestCompletesOnALaterFrameAndItsTaskResumesThen) {
  Entity* e = Entity::Create("Fetcher");
  auto* f = e->AddComponent<Fetcher>();
  f->url = Raw() + "readme.txt";
  f->StartTask(f->Fetch());
  ASSERT_TRUE(f->request);
  EXPECT_FALSE(f->request->IsDone()) << "never inside the call that sent it";
  EXPECT_EQ(Requests().PendingCount(), 1u);

  rt->Step();
  ASSERT_TRUE(f->request->IsDone());
  EXPECT_TRUE(f->request->Succeeded());
  EXPECT_EQ(f->doneFrame, f->sentFrame + 1) << "the task resumes in the frame of completion";
  EXPECT_EQ(f->request->Text(), "raw assets of the sound tests\n");
  EXPECT_EQ(f->request->Bytes().size(), f->request->Text().size());
  EXPECT_EQ(f->request->Error(), "");
  EXPECT_EQ(Requests().PendingCount(), 0u);

  f->request->Dispose();
  EXPECT_TRUE(f->request->Bytes().empty());
  EXPECT_TRUE(f->request->Succeeded()) << "disposing keeps the outcome";
}

TEST_F(FileRequestsTest, AddressesInsideTheFolderAreServedAndOthersRefused) {
  const std::string outside = std::string(LONGSHOT_FIXTURES_DIR) + "/sound/outside.txt";
  struct Case {
    std::string url;
    bool served;
  };
  // The first four name the same file, once through a ".." that stays inside. The rest climb out,
  // point elsewhere, are empty or name the folder itself; where a path ends up decides, not
  // whether it contains "..".
  const std::vector<Case> cases = {
      {"readme.txt", true},
      {Raw() + "readme.txt", true},
      {"file://" + Raw() + "readme.txt", true},
      {Raw() + "Sounds/../readme.txt", true},
      {"../outside.txt", false},
      {Raw() + "../outside.txt", false},
      {"Sounds/../../outside.txt", false},
      {outside, false},
      {"file://" + outside, false},
      {"/etc/passwd", false},
      {"", false},
      {Raw(), false},
  };
  LogCapture log;
  std::vector<std::shared_ptr<WebRequest>> requests;
  // All are sent in one frame, and a single step has to finish every one, refused ones included.
  for (const Case& c : cases) requests.push_back(Requests().Get(c.url));
  rt->Step();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].url);
    ASSERT_TRUE(requests[i]->IsDone());
    EXPECT_EQ(requests[i]->Succeeded(), cases[i].served) << requests[i]->Error();
    if (cases[i].served) {
      EXPECT_EQ(requests[i]->Text(), "raw assets of the sound tests\n");
    } else {
      EXPECT_TRUE(requests[i]->Bytes().empty());
      EXPECT_TRUE(requests[i]->Error().starts_with("refused: "));
      EXPECT_TRUE(
          log.Contains("web: the file request '" + cases[i].url + "' is refused", LogLevel::Error));
    }
  }
}

TEST_F(FileRequestsTest, ALinkThatLeadsOutOfTheFolderIsRefused) {
  // The process id keeps test runs side by side out of each other's folder, which is wiped first
  // in case an old one was left.
  const auto root =
      std::filesystem::temp_directory_path() / ("file_requests_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "raw");
  std::filesystem::create_directory_symlink("/etc", root / "raw" / "etc");
  std::string why;
  // The path has no ".." and looks as if it stayed inside; only following the link shows that it
  // does not.
  EXPECT_TRUE(RawAssets::Resolve(root / "raw", "etc/passwd", why).empty());
  EXPECT_NE(why.find("leaves the raw-assets folder"), std::string::npos);
  EXPECT_FALSE(RawAssets::Resolve(root / "raw", "Sounds/new.wav", why).empty())
      << "a file not made yet is inside";
  // remove_all deletes the link itself and does not follow it, so the target is untouched.
  std::filesystem::remove_all(root);
}

TEST_F(FileRequestsTest, AMissingFileFailsWithItsPathAndADisposedRequestEndsAtOnce) {
  auto missing = Requests().Get("Sounds/Nope.wav");
  auto folder = Requests().Get("Sounds");
  auto dropped = Requests().Get("readme.txt");
  // Disposed before any step, so it is done at once but not successful; a request disposed after
  // finishing keeps its success.
  dropped->Dispose();
  EXPECT_TRUE(dropped->IsDone());
  EXPECT_FALSE(dropped->Succeeded());
  rt->Step();
  EXPECT_TRUE(missing->IsDone());
  EXPECT_NE(missing->Error().find("Sounds/Nope.wav: no such file"), std::string::npos)
      << missing->Error();
  EXPECT_NE(folder->Error().find("not a file"), std::string::npos) << folder->Error();
  EXPECT_TRUE(dropped->Bytes().empty());
  EXPECT_EQ(Requests().PendingCount(), 0u);
}

TEST_F(FileRequestsTest, AnAudioClipRequestDecodesTheFileAndSaysWhenItIsNotTheTypeAsked) {
  LogCapture log;
  auto wav = Requests().GetAudioClip(Raw() + "Sounds/Click.wav", AudioType::Wav);
  // The type asked for is only an expectation: the data is WAV, so it is decoded as WAV and the
  // mismatch is logged as a warning.
  auto labelled = Requests().GetAudioClip("Sounds/Hit.wav", AudioType::OggVorbis);
  auto broken = Requests().GetAudioClip("Sounds/Broken.wav", AudioType::Wav);
  EXPECT_FALSE(wav->Clip());
  rt->Step();

  ASSERT_TRUE(wav->Succeeded());
  ASSERT_TRUE(wav->Clip());
  EXPECT_EQ(wav->Clip()->GetName(), "Click");
  EXPECT_NEAR(wav->Clip()->GetLength(), 0.25, 1e-6);

  ASSERT_TRUE(labelled->Clip()) << "decoded as what it is";
  EXPECT_TRUE(log.Contains("holds WAV data, not OGGVORBIS", LogLevel::Warning));

  EXPECT_FALSE(broken->Succeeded());
  EXPECT_FALSE(broken->Clip());
  EXPECT_TRUE(broken->Error().starts_with("cannot decode the audio data")) << broken->Error();
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "the caller reports a failed decode";

  wav->Dispose();
  EXPECT_FALSE(wav->Clip());
}

TEST(AudioType, TheEncodingIsReadFromTheFirstBytes) {
  struct Case {
    std::vector<uint8_t> bytes;
    AudioType type;
  };
  using namespace std::string_view_literals;
  // The sv literals keep their length, so bytes after an embedded zero reach the detector; a plain
  // C string would be cut at the first one, "OggS\0\x02" after four letters.
  auto text = [](std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  const std::vector<Case> cases = {
      {text("RIFF\x24\0\0\0WAVEfmt "sv), AudioType::Wav},
      {text("FORM\0\0\0\0AIFF"sv), AudioType::Aiff},
      {text("OggS\0\x02"sv), AudioType::OggVorbis},
      {text("fLaC"sv), AudioType::Flac},
      {text("ID3\x04"sv), AudioType::Mpeg},
      {{0xFF, 0xFB, 0x90}, AudioType::Mpeg},
      {text("RIFF"sv), AudioType::Unknown},
      {{}, AudioType::Unknown},
      {text("hello"sv), AudioType::Unknown},
  };
  // "RIFF" alone stays Unknown, since the WAVE mark that follows it in the first case is missing.
  // Empty input is allowed too and gives Unknown.
  for (const Case& c : cases) EXPECT_EQ(DetectAudioType(c.bytes), c.type);
  EXPECT_STREQ(AudioTypeName(AudioType::OggVorbis), "OGGVORBIS");
}

}  // namespace
}  // namespace engine
