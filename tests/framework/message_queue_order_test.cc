// The whole run order of several pending entries, frame by frame: entries that
// only skip frames, delayed ones and ready ones interleave, and the game's
// sequences (shot, clear check, next stage) depend on which runs first.
#include <gtest/gtest.h>

#include <string>

#include "framework/message_queue.h"
#include "framework_fixture.h"

using namespace sniper;

namespace framework_test {
namespace {

using engine::Value;

class MessageQueueOrder : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    clock->SetFrameLength(0.25);  // exact in binary, so delays run out on known frames
    MakeRoot();
    rec = MakeRecorder();
  }
  // Entry `n` calls the recorder with n as its first argument.
  MessageEntry Queue(int n, float delay, int skip) {
    return MessageQueue::ON(rec->A(), Value::Box(n), {}, delay, skip);
  }
  static std::string Label(const Value& v) { return std::to_string(*v.As<int>()); }
  // The entries still pending, head first.
  std::string Pending() {
    std::string out;
    for (auto& m : FrameworkTest::Queue().Messages) out += Label(m->wParam);
    return out;
  }
  // The entries run by the next frame's pass, in their order.
  std::string RunFrame() {
    Recorder::calls.clear();
    rt->Step();
    std::string out;
    for (auto& c : Recorder::calls) out += Label(c.wParam);
    return out;
  }
  Recorder* rec = nullptr;
};

TEST_F(MessageQueueOrder, SkipsAndDelaysInterleaveInAFixedOrder) {
  Queue(1, 0, 2);
  Queue(2, 0, 1);
  Queue(3, 0, 0);      // appended unsorted behind the skipping ones
  Queue(4, 0.25f, 1);  // sorts: the ready entry moves to the front
  EXPECT_EQ(Pending(), "3241");
  EXPECT_EQ(RunFrame(), "3");
  EXPECT_EQ(Pending(), "241");
  EXPECT_EQ(RunFrame(), "24");
  EXPECT_EQ(RunFrame(), "1");
  EXPECT_EQ(Pending(), "");
}

TEST_F(MessageQueueOrder, EntriesThatOnlySkipRunTogetherInTheOrderTheSortLeft) {
  Queue(1, 0, 1);
  Queue(2, 0, 1);
  Queue(3, 0, 1);
  Queue(4, 0, 0);  // behind them, waiting
  Queue(5, 0, 2);  // sorts: 4 swaps to the front past 1, which lands behind 3
  EXPECT_EQ(Pending(), "42315");
  EXPECT_EQ(RunFrame(), "4");
  EXPECT_EQ(RunFrame(), "231");
  EXPECT_EQ(RunFrame(), "5");
}

TEST_F(MessageQueueOrder, ARunOutSkipResortsByDelayAcrossTheWholeList) {
  Queue(1, 0.5f, 0);
  Queue(2, 0.75f, 0);
  Queue(3, 0, 1);
  Queue(4, 0, 0);  // appended unsorted: ready but behind the delayed ones
  EXPECT_EQ(Pending(), "1234");
  EXPECT_EQ(RunFrame(), "");
  // The skip ran out: delays 0, 0.25, 0.5 and the ready 4 sort to 3, 4, 1, 2.
  EXPECT_EQ(Pending(), "3412");
  EXPECT_EQ(RunFrame(), "34");
  EXPECT_EQ(RunFrame(), "1");
  EXPECT_EQ(RunFrame(), "2");
}

TEST_F(MessageQueueOrder, QueuingAnEntryThatOnlySkipsSortsAReadyOneToTheFront) {
  Queue(1, 0.5f, 0);
  Queue(2, 0, 0);  // ready, but behind the delayed head
  EXPECT_EQ(Pending(), "12");
  Queue(3, 0, 1);
  EXPECT_EQ(Pending(), "213");
  EXPECT_EQ(RunFrame(), "2");
  EXPECT_EQ(Pending(), "31");
  EXPECT_EQ(RunFrame(), "3");
  EXPECT_EQ(RunFrame(), "1");
}

}  // namespace
}  // namespace framework_test
