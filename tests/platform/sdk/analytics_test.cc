/*
 * Exercises the analytics and social services against a runtime that moves only when a test steps
 * it. Each progression event goes to three places: a line in a file in the data folder, a bounded
 * list in memory and, if switched on, standard output. The fixture points the process-wide data
 * folder at a private temporary one before it builds the runtime and puts the old one back after
 * the runtime is gone, so that order has to be kept. The social service answers through callbacks
 * on a later frame, while the tracking request answers during the call.
 */
#include "platform/sdk/analytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/sdk/social_sdk.h"

namespace engine {
namespace {

namespace stdfs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("longshot-") + test->test_suite_name() + "-" + test->name();
    dir = stdfs::temp_directory_path() / name;
    // Removes what an interrupted earlier run may have left; the event file is appended to, so old
    // lines would upset the exact comparisons.
    stdfs::remove_all(dir);
    savedDataDir = Folders::DataDir();
    Folders::SetDataDir(dir / "data");
    rt = MakeRuntime();
  }
  static std::unique_ptr<Runtime> MakeRuntime() {
    RuntimeOptions o;
    // With a manual clock, time does not depend on how fast the machine runs. The build list is
    // left unread because these tests open no scenes.
    o.clock = std::make_shared<ManualClock>();
    o.readBuildList = false;
    return std::make_unique<Runtime>(std::move(o));
  }
  void TearDown() override {
    // The runtime goes first, so anything its services might still write while closing lands in
    // the test's folder and not in the restored one.
    rt.reset();
    Folders::SetDataDir(savedDataDir);
    stdfs::remove_all(dir);
  }
  // Binary mode keeps line ends as written. If the file does not exist, the result is an empty
  // string.
  std::string ReadLog() {
    std::ifstream in(dir / "data/analytics.jsonl", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  stdfs::path dir;
  stdfs::path savedDataDir;
  std::unique_ptr<Runtime> rt;
};

TEST_F(AnalyticsTest, ProgressionEventsAreAppendedPrintedAndCaptured) {
  Analytics& analytics = rt->Service<Analytics>();
  analytics.SetPrintEvents(true);
  rt->Run(3);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(analytics.SendProgression(ProgressionStatus::Start, "Stage 1"));
  rt->Step();
  // A name with quotes and a line break tests both outputs: the file escapes them as \" and \n,
  // while the printed line turns the break into a space. Either way one event stays on one line.
  EXPECT_TRUE(analytics.SendProgression(ProgressionStatus::Fail, "Stage \"1\"\n"));
  EXPECT_TRUE(analytics.SendProgression(ProgressionStatus::Complete, "Stage 0"));
  std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(ReadLog(),
            "{\"status\":\"Start\",\"name\":\"Stage 1\",\"frame\":3}\n"
            "{\"status\":\"Fail\",\"name\":\"Stage \\\"1\\\"\\n\",\"frame\":4}\n"
            "{\"status\":\"Complete\",\"name\":\"Stage 0\",\"frame\":4}\n");
  EXPECT_EQ(printed,
            "progression Start Stage 1\n"
            "progression Fail Stage \"1\" \n"
            "progression Complete Stage 0\n");
  ASSERT_EQ(analytics.Events().size(), 3u);
  EXPECT_EQ(analytics.Events()[0].status, ProgressionStatus::Start);
  EXPECT_EQ(analytics.Events()[0].name, "Stage 1");
  EXPECT_EQ(analytics.Events()[0].frame, 3u);
  EXPECT_TRUE(analytics.Events()[2].stored);

  // A new world appends to the same file.
  rt.reset();
  rt = MakeRuntime();
  rt->Service<Analytics>().SendProgression(ProgressionStatus::Start, "Stage 2");
  std::string text = ReadLog();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST_F(AnalyticsTest, AFailedWriteIsNotReportedAsStoredAndIsLoggedOnce) {
  stdfs::create_directories(dir);
  // A plain file now stands where the folder is expected, so the log cannot be created, whatever
  // rights the user has.
  std::ofstream(dir / "data") << "a file where the data folder should be";
  Analytics& analytics = rt->Service<Analytics>();
  LogCapture log;
  EXPECT_FALSE(analytics.SendProgression(ProgressionStatus::Start, "Stage 1"));
  EXPECT_FALSE(analytics.SendProgression(ProgressionStatus::Fail, "Stage 1"));
  // Both sends fail but only the first is logged. The events are still kept in memory, marked as
  // not stored.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  ASSERT_EQ(analytics.Events().size(), 2u);
  EXPECT_FALSE(analytics.Events()[0].stored);
  EXPECT_FALSE(analytics.Events()[1].stored);
}

TEST_F(AnalyticsTest, MemoryHoldsTheRecentEventsAndCountsTheRestTheFileHoldsThemAll) {
  Analytics& analytics = rt->Service<Analytics>();
  const size_t stages = Analytics::kRecentEvents;  // two events each: twice what memory holds
  for (size_t i = 1; i <= stages; ++i) {
    analytics.SendProgression(ProgressionStatus::Start, "Stage " + std::to_string(i));
    analytics.SendProgression(ProgressionStatus::Complete, "Stage " + std::to_string(i));
  }
  analytics.SendProgression(ProgressionStatus::Fail, "Stage 0");
  const auto& events = analytics.Events();
  ASSERT_EQ(events.size(), Analytics::kRecentEvents);
  EXPECT_EQ(events.back().status, ProgressionStatus::Fail);
  // Stage i sends events 2i - 1 (Start) and 2i (Complete), and one Fail follows. With a limit of
  // 4, nine events are sent and 6 to 9 are kept, so the oldest is event 6, the Complete of stage 3
  // = 4 / 2 + 1. This holds for an even kRecentEvents only.
  EXPECT_EQ(events.front().name, "Stage " + std::to_string(stages / 2 + 1));
  EXPECT_EQ(events.front().status, ProgressionStatus::Complete);

  EXPECT_EQ(analytics.SentCount(ProgressionStatus::Start), stages);
  EXPECT_EQ(analytics.SentCount(ProgressionStatus::Complete), stages);
  EXPECT_EQ(analytics.SentCount(ProgressionStatus::Fail), 1u);
  // LastSent gives the position of the latest event of that status among all those sent, counted
  // from 1, so it goes on growing after old events have left memory.
  EXPECT_EQ(analytics.LastSent(ProgressionStatus::Start), 2 * stages - 1);
  EXPECT_EQ(analytics.LastSent(ProgressionStatus::Complete), 2 * stages);
  EXPECT_EQ(analytics.LastSent(ProgressionStatus::Fail), 2 * stages + 1);

  // Clearing empties the list in memory only; the counts and the file stay as they were.
  analytics.ClearEvents();
  EXPECT_TRUE(analytics.Events().empty());
  EXPECT_EQ(analytics.SentCount(ProgressionStatus::Complete), stages);
  const std::string text = ReadLog();
  EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), 2 * stages + 1);
}

// Records which callback was chosen, in order, so a test can see both the answer and how many
// came.
class Listener : public TrackingAuthorizationListener {
 public:
  void OnNotDetermined() override { answers.push_back("NotDetermined"); }
  void OnRestricted() override { answers.push_back("Restricted"); }
  void OnDenied() override { answers.push_back("Denied"); }
  void OnAuthorized() override { answers.push_back("Authorized"); }
  std::vector<std::string> answers;
};

TEST_F(AnalyticsTest, TrackingAuthorizationAnswersAtOnce) {
  Analytics& analytics = rt->Service<Analytics>();
  Listener listener;
  analytics.RequestTrackingAuthorization(listener);
  // Without this call the answer is "Authorized". A new setting affects later requests only, and
  // requests are answered even before Initialize.
  analytics.SetTrackingAnswer(TrackingAuthorizationStatus::Denied);
  analytics.RequestTrackingAuthorization(listener);
  EXPECT_EQ(listener.answers, (std::vector<std::string>{"Authorized", "Denied"}));
  EXPECT_FALSE(analytics.IsInitialized());
  analytics.Initialize();
  EXPECT_TRUE(analytics.IsInitialized());
}

TEST_F(AnalyticsTest, SocialSdkCompletesOnTheNextFrameAndNeverLogsIn) {
  SocialSdk& social = rt->Service<SocialSdk>();
  std::vector<std::string> calls;
  rt->Step();
  // The callback reads the state when it runs, so "init:ready" proves that the service is marked
  // as initialized before the callback is called.
  social.Initialize([&] { calls.push_back(social.IsInitialized() ? "init:ready" : "init:not"); },
                    [&](bool shown) { calls.push_back(shown ? "shown" : "hidden"); });
  EXPECT_FALSE(social.IsInitialized());
  rt->Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"init:ready"}));
  EXPECT_TRUE(social.IsInitialized());
  EXPECT_FALSE(social.IsLoggedIn());
  EXPECT_FALSE(social.HasAccessToken());
  // Three frames are run to show that one notice gives exactly one call.
  social.NotifyGameShown(false);
  rt->Run(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"init:ready", "hidden"}));

  LogCapture log;
  // An exception from the callback ends as one warning and does not leave Step. The second
  // callback may be null. As the first throws and records nothing, `calls` stays at two.
  social.Initialize([] { throw std::runtime_error("second"); }, nullptr);
  rt->Step();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace engine
